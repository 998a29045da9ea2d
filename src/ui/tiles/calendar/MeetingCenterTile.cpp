/*
 * Lays out a title above a row of time, microphone, video and an optional "Join", and answers
 * presses and tooltips from the same geometry. Painting, hit testing and the rectangle queries all
 * go through layout(), which is computed anew on each call, so what is drawn and what can be
 * pressed stay in step. Whether a control is usable is asked of the meeting service each time and
 * not stored here.
 */
#include "ui/tiles/calendar/MeetingCenterTile.h"

#include "platform/painting/ContinuousCorners.h"
#include "services/windows/ZoomMeetingService.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"

#include <QCoreApplication>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double rowSpacing = 5;
// Keep this above twice centreControlReach, or the press areas of neighbouring controls overlap: 8
// less 3 on either side leaves 2 between them.
constexpr double controlSpacing = 8;
// A control's symbol is small; the press lands anywhere this close to it.
constexpr double centreControlReach = 3;
// Controls that cannot be used now are faded, but not below 3:1 on a light dock.
constexpr double disabledOpacity = 0.35;
constexpr double lightDisabledOpacity = 0.5;
const TextStyle titleStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                             Theme::TextFace::standard };
const TextStyle timeStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle joinStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };

QString centreSymbol(ZoomAction action)
{
    return action == ZoomAction::microphone ? u"mic.fill"_s : u"video.fill"_s;
}

// A free function has no tr(), so the translation context is spelled out; it has to match the one
// in the translation files.
QString centreName(ZoomAction action)
{
    return action == ZoomAction::microphone ? QCoreApplication::translate("MeetingCenterTile", "Microphone")
                                            : QCoreApplication::translate("MeetingCenterTile", "Video");
}

} // namespace

// The composed face and, in the frame's coordinates, the places its controls end up. The join
// rectangle stays null when there is nothing to join.
struct MeetingCenterTile::Layout
{
    FacePiece face;
    QRectF join;
    QRectF microphone;
    QRectF video;
};

// An empty join function means no "Join" is shown. The service is not owned and has to outlive
// this object; null leaves both controls disabled.
MeetingCenterTile::MeetingCenterTile(QString title, QString time, std::function<void()> join,
                                     ZoomMeetingService *meeting)
    : m_title(std::move(title))
    , m_time(std::move(time))
    , m_join(std::move(join))
    , m_meeting(meeting)
{
}

std::optional<QString> MeetingCenterTile::label(ZoomAction action) const
{
    return m_meeting ? m_meeting->label(action) : std::nullopt;
}

bool MeetingCenterTile::isEnabled(ZoomAction action) const
{
    // A null service yields no label, so the check on the left also guards the pointer used on the
    // right.
    return label(action) && !m_meeting->isLoading();
}

MeetingCenterTile::Layout MeetingCenterTile::layout(const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    QColor faded = primary;
    // Fading multiplies the colour's own alpha: 0.8 on a light scheme becomes 0.4.
    faded.setAlphaF(primary.alphaF() * float(scheme == ColorScheme::light ? lightDisabledOpacity : disabledOpacity));

    QList<FacePiece> pieces;
    for (const ZoomAction action : controls()) {
        pieces.append(FaceLayout::symbol(centreSymbol(action), Theme::TextSize::caption,
                                         isEnabled(action) ? primary : faded));
    }
    // These indexes rely on controls() returning the microphone first and the video second.
    const QSizeF microphoneSize = pieces.at(0).size;
    const QSizeF videoSize = pieces.at(1).size;
    QSizeF joinSize;
    if (m_join) {
        const QColor electric = ThemeColor::electric().resolve(scheme);
        // The background painter runs after this block has ended, so it takes the colour by value.
        // Half the height as radius gives the button fully round ends.
        const FacePiece join
            = FaceLayout::padded(FaceLayout::text(u"Join"_s, joinStyle, Qt::white), 5, 3,
                                 [electric](QPainter &p, const QRectF &rect) {
                                     p.save();
                                     p.setPen(Qt::NoPen);
                                     p.setBrush(electric);
                                     p.drawPath(ContinuousCorners::roundedRect(rect, rect.height() / 2));
                                     p.restore();
                                 });
        joinSize = join.size;
        pieces.append(join);
    }
    // The time gets what the controls leave, one spacing counted for each. Two controls 10 and 12
    // wide take 10 + 8 + 12 + 8 = 38, so a frame of 120 leaves 82; a frame that is too narrow
    // leaves 0, not a negative width.
    double controlsWidth = 0;
    for (const FacePiece &piece : pieces) {
        controlsWidth += piece.size.width() + controlSpacing;
    }
    const double timeRoom = std::max(0.0, frame.width() - controlsWidth);
    QList<FacePiece> line { FaceLayout::text(m_time, timeStyle, muted, timeRoom), FaceLayout::spacer() };
    line.append(pieces);
    const FacePiece row = FaceLayout::row(line, controlSpacing, frame.width());
    const FacePiece title = FaceLayout::text(m_title, titleStyle, primary, frame.width());
    Layout result { FaceLayout::column({ title, row }, rowSpacing, Qt::AlignLeft), {}, {}, {} };

    // Where drawCentred puts the row: the controls and "Join" at its trailing end.
    const QPointF corner(frame.center().x() - result.face.size.width() / 2,
                         frame.center().y() - result.face.size.height() / 2);
    const double rowTop = corner.y() + title.size.height() + rowSpacing;
    double right = corner.x() + row.size.width();
    // Places items from the trailing edge leftwards, centred in the row's height, and moves the
    // edge on. With the edge at 100, a "Join" 30 wide spans 70 to 100 and the video control then
    // ends at 62. The calls must therefore run in the reverse of the row's order.
    const auto place = [&](const QSizeF &size) {
        const QRectF placed(right - size.width(), rowTop + (row.size.height() - size.height()) / 2, size.width(),
                            size.height());
        right = placed.left() - controlSpacing;
        return placed;
    };
    if (m_join) {
        result.join = place(joinSize);
    }
    result.video = place(videoSize);
    result.microphone = place(microphoneSize);
    return result;
}

QRectF MeetingCenterTile::joinButton(const QRectF &frame) const
{
    // The scheme affects colours alone, so any scheme gives the same rectangles.
    return layout(frame, ColorScheme::light).join;
}

QRectF MeetingCenterTile::controlButton(ZoomAction action, const QRectF &frame) const
{
    const Layout placed = layout(frame, ColorScheme::light);
    return action == ZoomAction::microphone ? placed.microphone : placed.video;
}

bool MeetingCenterTile::press(const QPointF &point, const QRectF &frame) const
{
    const Layout placed = layout(frame, ColorScheme::light);
    // "Join" is tested first and on its exact rectangle, without the extra reach the controls get.
    if (m_join && placed.join.contains(point)) {
        m_join();
        return true;
    }
    for (const ZoomAction action : controls()) {
        const QRectF area = (action == ZoomAction::microphone ? placed.microphone : placed.video)
                                .adjusted(-centreControlReach, -centreControlReach, centreControlReach, centreControlReach);
        // A faded control leaves the press to the tile, which opens the panel.
        if (area.contains(point) && isEnabled(action)) {
            // isEnabled has just found a label, so it can be dereferenced here.
            m_meeting->perform(action, *label(action));
            return true;
        }
    }
    return false;
}

QString MeetingCenterTile::toolTip(const QPointF &point, const QRectF &frame) const
{
    const Layout placed = layout(frame, ColorScheme::light);
    for (const ZoomAction action : controls()) {
        const QRectF area = (action == ZoomAction::microphone ? placed.microphone : placed.video)
                                .adjusted(-centreControlReach, -centreControlReach, centreControlReach, centreControlReach);
        // Unlike press(), this does not ask whether the control is enabled, so a faded one still
        // explains itself.
        if (area.contains(point)) {
            return label(action).value_or(centreName(action));
        }
    }
    return {};
}

void MeetingCenterTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    FaceLayout::drawCentred(painter, frame, layout(frame, scheme).face);
}
