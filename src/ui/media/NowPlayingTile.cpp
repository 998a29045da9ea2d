/*
 * Draws the media service's current reading in one of four arrangements, chosen once from the
 * widget's kind. Nothing of the reading is stored here: a change signal asks for a redraw,
 * advance() moves the instant, and paint() then reads the snapshot afresh and works out positions
 * from that instant. symbols() places the transport symbols, and the painters that show them take
 * the room left for text from its first box. The video arrangement also keeps a viewer count on
 * the preview, which follow(), setViewing() and the destructor must keep balanced.
 */
#include "ui/media/NowPlayingTile.h"

#include "model/time/TimeMath.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/media/MediaService.h"
#include "ui/dock/DockPanel.h"
#include "ui/media/BrowserVideoImage.h"
#include "ui/media/MediaArtwork.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace {

// The styles are shared by layout and drawing: symbols() sizes its boxes from the same styles the
// painters measure text with, so changing a size here moves the symbols and the text beside them
// together.
const TextStyle miniSymbolStyle { TextSize::title, TextWeight::regular, TextFace::standard };
const TextStyle playSymbolStyle { TextSize::body, TextWeight::regular, TextFace::standard };
const TextStyle titleStyle { TextSize::caption, TextWeight::semibold, TextFace::standard };
const TextStyle timelineSymbolStyle { TextSize::caption, TextWeight::regular, TextFace::standard };
const TextStyle videoLabelStyle { TextSize::micro, TextWeight::semibold, TextFace::standard };
const TextStyle subtitleStyle { TextSize::micro, TextWeight::regular, TextFace::standard };
const TextStyle timeStyle { TextSize::micro, TextWeight::regular, TextFace::numeric };

// The artwork sides are fixed and do not shrink with the frame; the video's height is an upper
// limit.
constexpr double miniArtwork = 52;
constexpr double standardArtwork = 46;
constexpr double timelineArtwork = 29;
constexpr double videoHeight = 56;
constexpr double barHeight = 3;
constexpr double timelineRowSpacing = 5;

// Only the style's size counts here; its weight and face do not affect the side.
double symbolSide(const TextStyle &style)
{
    return SymbolCatalog::side(Theme::pointSize(style.size));
}

// A square of the style's symbol size, vertically centred on `centreY`, its left edge at `left`.
QRectF symbolBox(double left, double centreY, const TextStyle &style)
{
    const double side = symbolSide(style);
    return QRectF(left, centreY - side / 2, side, side);
}

// The square is built at the origin and then moved, so its side stays exact wherever the centre
// lies.
QRectF centredSquare(const QPointF &centre, double side)
{
    QRectF square(0, 0, side, side);
    square.moveCenter(centre);
    return square;
}

} // namespace

// The arrangement is fixed here, so a tile whose widget changes kind has to be made anew. Only the
// video arrangement listens to the preview and looks for a dock; the others never touch the viewer
// count.
NowPlayingTile::NowPlayingTile(const DockWidget &widget, QDateTime now, MediaService &media, QObject *parent)
    : TileView(parent)
    , m_media(media)
    , m_arrangement(arrangement(widget.kind))
    , m_now(std::move(now))
{
    connect(&media, &MediaService::readingChanged, this, &TileView::changed);
    if (m_arrangement == Arrangement::video) {
        connect(&media.video(), &BrowserVideoPreview::changed, this, &TileView::changed);
        // The host gives the tile its place after making it.
        QTimer::singleShot(0, this, &NowPlayingTile::follow);
    }
}

// Gives back the viewer this tile still holds. A tile that never started viewing, or has already
// stopped, holds none.
NowPlayingTile::~NowPlayingTile()
{
    if (m_viewing) {
        // After the event: a tile made afresh for the same place counts itself in first, so the
        // capture does not pause between the two.
        BrowserVideoPreview &preview = m_media.video();
        // The preview is the timer's context, so the call is dropped if the preview goes first.
        // The lambda captures the preview and not the tile, which no longer exists when it runs.
        QTimer::singleShot(0, &preview, [&preview] { preview.removeViewer(); });
    }
}

// Climbs the parent chain to the nearest widget and asks for that widget's window. In a dock,
// viewing follows the dock's shown state from then on; with another window, or no widget at all,
// the tile counts as seen until it is destroyed.
void NowPlayingTile::follow()
{
    QWidget *host = nullptr;
    for (QObject *up = parent(); up && !host; up = up->parent()) {
        host = qobject_cast<QWidget *>(up);
    }
    // A dock hidden at its edge keeps its tiles; they are seen only while it shows.
    if (const auto *dock = host ? qobject_cast<const DockPanel *>(host->window()) : nullptr) {
        connect(dock, &DockPanel::shownChanged, this, &NowPlayingTile::setViewing);
        // The signal reports only later changes, so the present state has to be taken once by
        // hand.
        setViewing(dock->isShown());
        return;
    }
    setViewing(true);
}

// Turns a state into single steps of the preview's count. Repeated reports of the same state stop
// at the first test; without it, two shown reports would add two viewers and the destructor would
// give back only one.
void NowPlayingTile::setViewing(bool viewing)
{
    if (viewing == m_viewing) {
        return;
    }
    m_viewing = viewing;
    if (viewing) {
        m_media.video().addViewer();
    } else {
        m_media.video().removeViewer();
    }
}

// The match is exact and case-sensitive, and an unknown kind falls through to the standard
// arrangement instead of failing.
NowPlayingTile::Arrangement NowPlayingTile::arrangement(const QString &kind)
{
    if (kind == "nowPlayingMini"_L1) {
        return Arrangement::mini;
    }
    if (kind == "nowPlayingYouTubeVideo"_L1) {
        return Arrangement::video;
    }
    if (kind == "nowPlayingTimeline"_L1) {
        return Arrangement::timeline;
    }
    return Arrangement::standard;
}

// While connected the title is passed on as it is, so an empty title gives an empty line and not
// the fallback words.
QString NowPlayingTile::titleLine() const
{
    if (m_media.isConnected()) {
        return m_media.snapshot().title;
    }
    return m_arrangement == Arrangement::video ? u"YouTube"_s : u"Connect a player"_s;
}

QString NowPlayingTile::secondLine() const
{
    if (m_arrangement == Arrangement::standard && !m_media.isConnected()) {
        return u"Music \u00b7 Spotify \u00b7 YouTube"_s;
    }
    return m_media.snapshot().artist;
}

QString NowPlayingTile::playSymbol() const
{
    return m_media.snapshot().playing ? u"pause.fill"_s : u"play.fill"_s;
}

// The position is asked for at the tile's own instant, not the clock's, so the text and the bar's
// fill agree within one drawing.
QString NowPlayingTile::elapsedText() const
{
    return TimeMath::display(m_media.snapshot().position(m_now));
}

QString NowPlayingTile::totalText() const
{
    return TimeMath::display(m_media.snapshot().duration);
}

// Works from the right edge inwards, so the symbols stay at the edge whatever the frame's width.
// The painters rely on the order, taking the first box as the leftmost, and on the list not being
// empty for the timeline and standard arrangements.
QList<NowPlayingTile::Symbol> NowPlayingTile::symbols(const QRectF &frame) const
{
    switch (m_arrangement) {
    case Arrangement::timeline: {
        constexpr double spacing = 8;
        const double top
            = frame.center().y() - (timelineArtwork + timelineRowSpacing + timeStyle.lineHeight()) / 2;
        const double centre = top + timelineArtwork / 2;
        const double side = symbolSide(timelineSymbolStyle);
        // With a side of 12 and a right edge at 200, the play state starts at 168 and the next
        // symbol at 188, ending exactly at the edge.
        const double playLeft = frame.right() - 2 * side - spacing;
        return { { symbolBox(playLeft, centre, timelineSymbolStyle), playSymbol() },
                 { symbolBox(playLeft + side + spacing, centre, timelineSymbolStyle), u"forward.end.fill"_s } };
    }
    case Arrangement::standard: {
        // Right to left: next, play state, previous.
        constexpr double spacing = 9;
        const double centre = frame.center().y();
        // The play state uses a larger style than its neighbours, so each left edge subtracts its
        // own side. With sides 10, 13 and 10 and a right edge at 200, the lefts are 190, 168 and
        // 149.
        const double nextLeft = frame.right() - symbolSide(subtitleStyle);
        const double playLeft = nextLeft - spacing - symbolSide(playSymbolStyle);
        const double previousLeft = playLeft - spacing - symbolSide(subtitleStyle);
        return { { symbolBox(previousLeft, centre, subtitleStyle), u"backward.end.fill"_s },
                 { symbolBox(playLeft, centre, playSymbolStyle), playSymbol() },
                 { symbolBox(nextLeft, centre, subtitleStyle), u"forward.end.fill"_s } };
    }
    case Arrangement::mini:
    case Arrangement::video:
        break;
    }
    return {};
}

// The result is true even when the date equals the one before, since the reading itself is not
// compared.
bool NowPlayingTile::advance(const QDateTime &date)
{
    // The service is read when the tile draws: the new instant is all a tick brings.
    m_now = date;
    return true;
}

// Scales the position to the bar: 50 seconds of 200 in a bar 120 wide give 30. The result is not
// limited to the bar here; paintTimeline() does that.
double NowPlayingTile::fillWidth(double width) const
{
    const PlaybackSnapshot &snapshot = m_media.snapshot();
    // An infinite, undefined or zero duration must not reach the division below.
    if (!(std::isfinite(snapshot.duration) && snapshot.duration > 0)) {
        return 0;
    }
    return snapshot.position(m_now) * width / snapshot.duration;
}

// The save and restore around the choice let the painters change pen, brush and hints without
// undoing them; paintTimeline() depends on this.
void NowPlayingTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_arrangement) {
    case Arrangement::mini:
        paintMini(painter, frame, scheme);
        break;
    case Arrangement::video:
        paintVideo(painter, frame, scheme);
        break;
    case Arrangement::timeline:
        paintTimeline(painter, frame, scheme);
        break;
    case Arrangement::standard:
        paintStandard(painter, frame, scheme);
        break;
    }
    painter.restore();
}

// The label is empty in the other arrangements and also while the video shows its placeholder.
QString NowPlayingTile::accessibleLabel() const
{
    if (m_arrangement != Arrangement::video || m_media.video().image().isNull()) {
        return {};
    }
    return BrowserVideoImage::description();
}

void NowPlayingTile::paintMini(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // The cover, or the placeholder with its note, in a circle, darkened, with the play state over
    // it; no text, whatever the connection.
    const QRectF circle = centredSquare(frame.center(), miniArtwork);
    QPainterPath round;
    round.addEllipse(circle);
    painter.save();
    painter.setClipPath(round, Qt::IntersectClip);
    MediaArtwork::paint(painter, circle, m_media.snapshot(), scheme);
    // The circular clip is dropped before the darkening, which fills the same path and needs no
    // clip.
    painter.restore();
    // 51 of 255 is a black of 20 %. It covers the whole circle, including strips that a cover
    // which is not square leaves clear.
    painter.fillPath(round, QColor(0, 0, 0, 51));
    // The placeholder's pale tint, darkened, stays light on a light tile, where white does not
    // read: the scheme's own ink there.
    const bool cover = !MediaArtwork::image(m_media.snapshot().artwork).isNull();
    // Cover means bytes that decode, the same test MediaArtwork::paint() makes, so ink and picture
    // cannot disagree. Asking again costs no second decoding, as the picture was kept a moment
    // ago.
    const QColor ink = cover ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    SymbolCatalog::shared().draw(painter, centredSquare(frame.center(), symbolSide(miniSymbolStyle)), playSymbol(),
                                 ink);
}

// Layers the band from back to front: dark backdrop, picture or placeholder, then the label, which
// would be hidden if drawn earlier.
void NowPlayingTile::paintVideo(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // The video's band sits in the middle of the tile's height, its label at its own foot.
    const double height = std::min(videoHeight, frame.height());
    // In a frame 100 high the band is 56 high and starts 22 below the top; in one 40 high it fills
    // the height.
    const QRectF area(frame.left(), frame.center().y() - height / 2, frame.width(), height);
    const QPainterPath backdrop = ContinuousCorners::roundedRect(area, 8);
    // The backdrop remains visible beside a picture whose proportions differ from the band's.
    painter.fillPath(backdrop, QColor(0, 0, 0, 89));

    if (!BrowserVideoImage::paintPicture(painter, area, m_media.video().image())) {
        // The preview's own placeholder, as in the panel.
        const double side = SymbolCatalog::side(26);
        SymbolCatalog::shared().draw(painter, centredSquare(area.center(), side), u"play.rectangle.fill"_s,
                                     ThemeColor::hue(ThemeColor::Hue::red).resolve(scheme));
    }

    constexpr double padding = 5;
    const double lineHeight = videoLabelStyle.lineHeight();
    videoLabelStyle.drawLine(painter,
                             QRectF(area.left() + padding, area.bottom() - padding - lineHeight,
                                    area.width() - 2 * padding, lineHeight),
                             titleLine(), ThemeColor::primary().resolve(scheme), Qt::AlignLeft);
}

// Stacks two rows as one block centred in the frame, and gives the title and the bar whatever
// width the fixed parts leave.
void NowPlayingTile::paintTimeline(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const double timeHeight = timeStyle.lineHeight();
    const double top = frame.center().y() - (timelineArtwork + timelineRowSpacing + timeHeight) / 2;

    // The first row: cover, title over artist, then the play state and the next symbol.
    const double rowCentre = top + timelineArtwork / 2;
    MediaArtwork::paint(painter, QRectF(frame.left(), top, timelineArtwork, timelineArtwork),
                        m_media.snapshot(), scheme);
    const QList<Symbol> drawn = symbols(frame);
    // Taking the first element is valid because symbols() returns two for this arrangement.
    const double symbolsLeft = drawn.constFirst().box.left();
    for (const Symbol &symbol : drawn) {
        SymbolCatalog::shared().draw(painter, symbol.box, symbol.name, primary);
    }
    const double textLeft = frame.left() + timelineArtwork + 8;
    // With the frame from 0 to 200 and the symbols starting at 168, the text starts at 37 and is
    // 123 wide. In a narrow frame the difference turns negative, so it stops at zero.
    const double textWidth = std::max(0.0, symbolsLeft - 8 - textLeft);
    const double titleHeight = titleStyle.lineHeight();
    const double subtitleHeight = subtitleStyle.lineHeight();
    const double textTop = rowCentre - (titleHeight + 3 + subtitleHeight) / 2;
    titleStyle.drawLine(painter, QRectF(textLeft, textTop, textWidth, titleHeight), titleLine(), primary,
                        Qt::AlignLeft);
    subtitleStyle.drawLine(painter, QRectF(textLeft, textTop + titleHeight + 3, textWidth, subtitleHeight),
                           secondLine(), muted, Qt::AlignLeft);

    // The second row: elapsed time, the bar, the total time.
    const double timesTop = top + timelineArtwork + timelineRowSpacing;
    const QString elapsed = elapsedText();
    const QString total = totalText();
    // Both times are measured before the bar is placed, so the bar gives way when a time grows
    // longer.
    const double elapsedWidth = timeStyle.width(elapsed) + 1;
    const double totalWidth = timeStyle.width(total) + 1;
    timeStyle.drawLine(painter, QRectF(frame.left(), timesTop, elapsedWidth, timeHeight), elapsed, muted,
                       Qt::AlignLeft);
    timeStyle.drawLine(painter, QRectF(frame.right() - totalWidth, timesTop, totalWidth, timeHeight), total,
                       muted, Qt::AlignRight);
    const double barLeft = frame.left() + elapsedWidth + 6;
    // With both widths at 25 in a frame from 0 to 200, the bar starts at 31 and is 138 wide. The
    // lower limit of zero also keeps the bounds of the clamp below in order, which std::clamp
    // requires.
    const double barWidth = std::max(0.0, frame.right() - totalWidth - 6 - barLeft);
    const QRectF bar(barLeft, timesTop + (timeHeight - barHeight) / 2, barWidth, barHeight);
    QColor track = muted;
    // The track and the fill scale the muted colour's own alpha, so a muted colour that is already
    // translucent stays in proportion.
    track.setAlphaF(muted.alphaF() * 0.12);
    // A pen left on the painter would outline the bar and thicken it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawPath(ContinuousCorners::roundedRect(bar, barHeight / 2));
    // A position past the duration would otherwise push the fill over the total time.
    const double fill = std::clamp(fillWidth(barWidth), 0.0, barWidth);
    if (fill > 0) {
        QColor filled = muted;
        filled.setAlphaF(muted.alphaF() * 0.6);
        painter.setBrush(filled);
        painter.drawPath(
            ContinuousCorners::roundedRect(QRectF(bar.left(), bar.top(), fill, barHeight), barHeight / 2));
    }
}

// Centres the cover, the symbols and the two text lines each on the frame's middle, so they stay
// aligned at different frame heights.
void NowPlayingTile::paintStandard(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    constexpr double spacing = 9;
    const double centre = frame.center().y();
    MediaArtwork::paint(painter,
                        QRectF(frame.left(), centre - standardArtwork / 2, standardArtwork, standardArtwork),
                        m_media.snapshot(), scheme);

    const QList<Symbol> drawn = symbols(frame);
    // symbols() returns three for this arrangement, the previous symbol first.
    const double previousLeft = drawn.constFirst().box.left();
    for (const Symbol &symbol : drawn) {
        SymbolCatalog::shared().draw(painter, symbol.box, symbol.name, primary);
    }

    const double textLeft = frame.left() + standardArtwork + spacing;
    // With the frame from 0 to 200 and the previous symbol at 149, the text starts at 55 and is 85
    // wide.
    const double textWidth = std::max(0.0, previousLeft - spacing - textLeft);
    const double titleHeight = titleStyle.lineHeight();
    const double subtitleHeight = subtitleStyle.lineHeight();
    const double textTop = centre - (titleHeight + 4 + subtitleHeight) / 2;
    titleStyle.drawLine(painter, QRectF(textLeft, textTop, textWidth, titleHeight), titleLine(), primary,
                        Qt::AlignLeft);
    subtitleStyle.drawLine(painter, QRectF(textLeft, textTop + titleHeight + 4, textWidth, subtitleHeight),
                           secondLine(), muted, Qt::AlignLeft);
}
