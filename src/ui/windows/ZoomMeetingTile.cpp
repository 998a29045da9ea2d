/*
 * Turns the meeting service's current state into a two-row tile and a spoken description. The tile
 * keeps no copy of that state: painting and both text methods read the service afresh on each
 * call, and the service's change signal is passed on as the tile's own. Painting takes its words
 * from the same list that callers can read, by position, so the two must change together.
 */
#include "ui/windows/ZoomMeetingTile.h"

#include "services/windows/ZoomMeetingService.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/windows/ZoomMeetingPanel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double zoomRowSpacing = 5;
// The header row's spacing is a stack's default.
constexpr double zoomHeaderSpacing = 8;
constexpr double zoomControlSpacing = 12;
const TextStyle zoomBrandStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle zoomFigureStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::numeric };
const TextStyle zoomHintStyle { Theme::TextSize::caption, Theme::TextWeight::semibold, Theme::TextFace::standard };

} // namespace

ZoomMeetingTile::ZoomMeetingTile(ZoomMeetingService &meeting, QObject *parent)
    : TileView(parent)
    , m_meeting(meeting)
{
    connect(&m_meeting, &ZoomMeetingService::changed, this, &TileView::changed);
}

// Position 0 is the brand and 1 the duration, or a dash without one. Position 2 is the hint when
// there are no actions, else the participant count; with actions but no known count the list ends
// at two. A 12-person meeting without a duration gives "ZOOM", "—", "12".
QStringList ZoomMeetingTile::texts() const
{
    QStringList texts { u"ZOOM"_s, m_meeting.duration().value_or(u"—"_s) };
    if (m_meeting.actions().empty()) {
        texts.append(m_meeting.isConnected() ? tr("Open meeting controls") : tr("Connect Zoom"));
    } else if (m_meeting.participants()) {
        texts.append(QString::number(*m_meeting.participants()));
    }
    return texts;
}

// Names just the controls that have a label now, in toolbar order; with none it returns a null
// string, not a sentence with an empty list.
QString ZoomMeetingTile::accessibleLabel() const
{
    QStringList offered;
    for (const ZoomAction action : ZoomToolbar::all()) {
        if (m_meeting.label(action)) {
            offered.append(ZoomMeetingPanel::name(action));
        }
    }
    return offered.isEmpty() ? QString() : tr("Zoom offers: %1").arg(offered.join(u", "_s));
}

void ZoomMeetingTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const QStringList words = texts();

    const FacePiece header = FaceLayout::row({ FaceLayout::symbol(u"video.fill"_s, Theme::TextSize::caption, primary),
                                               FaceLayout::text(words.at(0), zoomBrandStyle, primary),
                                               FaceLayout::spacer(),
                                               FaceLayout::text(words.at(1), zoomFigureStyle, primary) },
                                             zoomHeaderSpacing, frame.width());
    FacePiece second;
    // These branches must test the same conditions as texts(), since position 2 exists only under
    // them and at() requires a valid index.
    if (m_meeting.actions().empty()) {
        second = FaceLayout::text(words.at(2), zoomHintStyle, primary, frame.width());
    } else {
        QList<FacePiece> controls;
        for (const ZoomAction action : ZoomToolbar::all()) {
            // A control without a label keeps its place in the row and only changes colour.
            controls.append(FaceLayout::symbol(ZoomMeetingPanel::symbol(action), Theme::TextSize::caption,
                                               m_meeting.label(action) ? primary : muted));
        }
        controls.append(FaceLayout::spacer());
        if (m_meeting.participants()) {
            controls.append(FaceLayout::text(words.at(2), zoomFigureStyle, primary));
        }
        second = FaceLayout::row(controls, zoomControlSpacing, frame.width());
    }
    FaceLayout::drawCentred(painter, frame, FaceLayout::column({ header, second }, zoomRowSpacing, Qt::AlignLeft));
}
