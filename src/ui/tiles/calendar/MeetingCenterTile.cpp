#include "ui/tiles/calendar/MeetingCenterTile.h"

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double rowSpacing = 5;
constexpr double controlSpacing = 8;
// Zoom's controls show faded while they cannot be pressed.
// Controls that cannot be used yet are faded, but not below 3:1 on a light dock.
constexpr double disabledOpacity = 0.35;
constexpr double lightDisabledOpacity = 0.5;
const TextStyle titleStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                             Theme::TextFace::standard };
const TextStyle timeStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle joinStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };

} // namespace

struct MeetingCenterTile::Layout
{
    FacePiece face;
    QRectF join;
};

MeetingCenterTile::MeetingCenterTile(QString title, QString time, std::function<void()> join)
    : m_title(std::move(title))
    , m_time(std::move(time))
    , m_join(std::move(join))
{
}

MeetingCenterTile::Layout MeetingCenterTile::layout(const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    QColor control = primary;
    control.setAlphaF(primary.alphaF()
                      * float(scheme == ColorScheme::light ? lightDisabledOpacity : disabledOpacity));

    QList<FacePiece> controls { FaceLayout::symbol(u"mic.fill"_s, Theme::TextSize::caption, control),
                                FaceLayout::symbol(u"video.fill"_s, Theme::TextSize::caption, control) };
    QSizeF joinSize;
    if (m_join) {
        const QColor electric = ThemeColor::electric().resolve(scheme);
        const FacePiece join
            = FaceLayout::padded(FaceLayout::text(u"Join"_s, joinStyle, Qt::white), 5, 3,
                                 [electric](QPainter &p, const QRectF &rect) {
                                     p.save();
                                     p.setPen(Qt::NoPen);
                                     p.setBrush(electric);
                                     p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
                                     p.restore();
                                 });
        joinSize = join.size;
        controls.append(join);
    }
    double controlsWidth = 0;
    for (const FacePiece &piece : controls) {
        controlsWidth += piece.size.width() + controlSpacing;
    }
    const double timeRoom = std::max(0.0, frame.width() - controlsWidth);
    QList<FacePiece> line { FaceLayout::text(m_time, timeStyle, muted, timeRoom), FaceLayout::spacer() };
    line.append(controls);
    const FacePiece row = FaceLayout::row(line, controlSpacing, frame.width());
    const FacePiece title = FaceLayout::text(m_title, titleStyle, primary, frame.width());
    Layout result { FaceLayout::column({ title, row }, rowSpacing, Qt::AlignLeft), QRectF() };

    if (m_join) {
        // Where drawCentred puts the row's last piece.
        const QPointF corner(frame.center().x() - result.face.size.width() / 2,
                             frame.center().y() - result.face.size.height() / 2);
        const double rowTop = corner.y() + title.size.height() + rowSpacing;
        result.join = QRectF(corner.x() + row.size.width() - joinSize.width(),
                             rowTop + (row.size.height() - joinSize.height()) / 2, joinSize.width(),
                             joinSize.height());
    }
    return result;
}

QRectF MeetingCenterTile::joinButton(const QRectF &frame) const
{
    return layout(frame, ColorScheme::light).join;
}

bool MeetingCenterTile::press(const QPointF &point, const QRectF &frame) const
{
    if (!m_join || !joinButton(frame).contains(point)) {
        return false;
    }
    m_join();
    return true;
}

void MeetingCenterTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    FaceLayout::drawCentred(painter, frame, layout(frame, scheme).face);
}
