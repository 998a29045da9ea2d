/*
 * Draws a clock or date widget in the face that its kind selects, once, at construction. Both
 * paint() and texts() switch on that face, and the faces drawn here take their strings from
 * format(), which applies the widget's timezone option. advance() replaces the date in the
 * context, and everything else is worked out from the context at each call, so no derived state
 * has to be kept in step.
 */
#include "ui/tiles/clock/ClockTile.h"

#include "model/configuration/WidgetOption.h"
#include "model/time/TimeMath.h"
#include "model/time/WorldClock.h"
#include "platform/painting/ContinuousCorners.h"
#include "store/AppStore.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/AnalogClock.h"
#include "ui/tiles/clock/DigitalClock.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"
#include "ui/tiles/clock/OverlapTime.h"
#include "ui/tiles/clock/PixelTime.h"
#include "ui/tiles/clock/WorldClockTile.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double ringWidth = 4;
const TextStyle ringTimeStyle { Theme::TextSize::body, Theme::TextWeight::bold, Theme::TextFace::numeric };
const TextStyle dateStyle { Theme::TextSize::heading, Theme::TextWeight::bold, Theme::TextFace::numeric };
const TextStyle weekdayStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle dayStyle { Theme::TextSize::display, Theme::TextWeight::medium, Theme::TextFace::numeric };
const TextStyle todayDateStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                                 Theme::TextFace::standard };
const TextStyle todayTimeStyle { Theme::TextSize::largeTitle, Theme::TextWeight::bold,
                                 Theme::TextFace::numeric };
const TextStyle weatherStyle { Theme::TextSize::micro, Theme::TextWeight::regular,
                               Theme::TextFace::standard };
const TextStyle flipStyle { Theme::TextSize::largeTitle, Theme::TextWeight::bold, Theme::TextFace::numeric };

// The side is not limited by the frame: a square of 44 in a frame 40 high reaches 2 points beyond
// it above and below.
QRectF centredSquare(const QRectF &frame, double side)
{
    return { frame.center().x() - side / 2, frame.center().y() - side / 2, side, side };
}

} // namespace

// The kind is read from m_context because the parameter has been moved from by then. This needs
// m_context to be declared before m_face, since members are initialised in the order of their
// declaration.
ClockTile::ClockTile(WidgetContext context, QObject *parent)
    : TileView(parent)
    , m_context(std::move(context))
    , m_face(ClockFaces::face(m_context.widget.kind))
{
}

// Returns true for any date, even one that leaves the displayed text as it was.
bool ClockTile::advance(const QDateTime &date)
{
    m_context.date = date;
    return true;
}

// Keeps an unset option apart from one stored as an empty string: the first gives nullopt, the
// second an empty value.
std::optional<QString> ClockTile::option(const QString &key) const
{
    const auto found = m_context.widget.options.constFind(key);
    return found != m_context.widget.options.constEnd() ? std::optional<QString>(found.value())
                                                        : std::nullopt;
}

QString ClockTile::format(const QString &pattern) const
{
    return FaceText::format(m_context.date, pattern, option(WidgetOption::timezone));
}

ClockTile::WeatherLine ClockTile::weatherLine() const
{
    const QHash<QUuid, RemoteValue> &remote = m_context.store->remote();
    const auto found = remote.constFind(m_context.widget.id);
    // An entry can exist without a value, so both are checked before the value is dereferenced. A
    // value of "18°" with the subtitle "Paris" reads "18° · Paris".
    if (found != remote.constEnd() && found->value) {
        return { *found->value + u" · "_s + found->subtitle, found->symbol, true };
    }
    // Without a reading, the text tells a missing city from a missing result. The false flag makes
    // paintToday() use the muted colour and leave out the icon.
    const bool noCity = m_context.value(WidgetOption::city, QString()).isEmpty();
    return { noCity ? u"Choose weather city"_s : u"Weather unavailable"_s, QString(), false };
}

// The patterns are repeated in paint() and its helpers, so a change to one has to be made in the
// other, or the reported text differs from the drawn one.
QStringList ClockTile::texts() const
{
    switch (m_face) {
    case ClockFace::ring:
        return { format(u"h:mm"_s) };
    case ClockFace::date:
        return { format(u"EEE, MMM d"_s) };
    case ClockFace::dayNumber:
        return { format(u"EEE"_s).toUpper(), format(u"d"_s) };
    case ClockFace::today:
        return { format(u"EEEE, MMM d"_s), format(u"h:mm a"_s), weatherLine().text };
    case ClockFace::flip:
    case ClockFace::pixel:
    case ClockFace::overlap:
        return { format(u"HH:mm"_s) };
    case ClockFace::digital:
        return DigitalClock(m_context).lines();
    case ClockFace::analog:
    case ClockFace::worldList:
        return {};
    }
    // Reached only if m_face matches none of the cases above; it gives every path a return value.
    return {};
}

// The analog face reports nothing in texts(), so its time is given in words here; other faces
// return a null string.
QString ClockTile::accessibleLabel() const
{
    return m_face == ClockFace::analog ? format(u"h:mm"_s) : QString();
}

void ClockTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    switch (m_face) {
    case ClockFace::analog: {
        const QString &kind = m_context.widget.kind;
        const std::optional<QString> zone = option(WidgetOption::timezone);
        // Without a timezone option the dial gets no zone and shows this computer's time. The
        // dial's side is fixed, whatever the size of the frame.
        const AnalogClock clock(m_context.date, ClockFaces::analogIsDark(kind),
                                ClockFaces::analogIsMinimal(kind),
                                zone ? ClockFaces::zoneNamed(*zone) : std::nullopt);
        clock.paint(painter, centredSquare(frame, analogSide), scheme);
        return;
    }
    case ClockFace::ring:
        paintRing(painter, frame, scheme);
        return;
    case ClockFace::date:
        FaceLayout::drawCentred(painter, frame,
                                FaceLayout::text(format(u"EEE, MMM d"_s), dateStyle, primary, frame.width()));
        return;
    case ClockFace::dayNumber:
        paintDayNumber(painter, frame, scheme);
        return;
    case ClockFace::overlap:
        OverlapTime(m_context.date, FaceText::zoneOption(option(WidgetOption::timezone)))
            .paint(painter, frame, scheme);
        return;
    case ClockFace::today:
        paintToday(painter, frame, scheme);
        return;
    case ClockFace::worldList:
        WorldClockTile(m_context.date,
                       m_context.value(WidgetOption::zones, QString(WorldClock::defaultZones)))
            .paint(painter, frame, scheme);
        return;
    case ClockFace::pixel:
        PixelTime(format(u"HH:mm"_s)).paint(painter, frame, scheme);
        return;
    case ClockFace::flip:
        paintFlip(painter, frame, scheme);
        return;
    case ClockFace::digital:
        DigitalClock(m_context).paint(painter, frame, scheme);
        return;
    }
}

void ClockTile::paintRing(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // The ring runs in the system's zone; the time text may show another.
    const double progress
        = TimeMath::progress(m_context.date, CalendarUnit::Hour, QTimeZone::systemTimeZone());
    // The stroke is centred on this circle, so half its width lies outside: the ring covers
    // ringSide + 4 points each way.
    const QRectF circle = centredSquare(frame, ringSide);
    const ThemeColor accent = m_context.store->config().monochrome ? ThemeColor::primary()
                                                                   : ThemeColor::hue(ThemeColor::Hue::cyan);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A faint track in the text colour: white on a dark dock, and still visible on a light one.
    QColor track = ThemeColor::primary().resolve(scheme);
    track.setAlphaF(0.1f);
    painter.setPen(QPen(track, ringWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // With no progress only the track shows. drawArc counts in sixteenths of a degree, so a
    // progress of 0.25 gives 0.25 * 360 * 16 = 1440, negated to run clockwise: a quarter of the
    // circle. lround takes the nearest step where a plain cast would cut the fraction off.
    if (progress > 0) {
        painter.setPen(QPen(accent.resolve(scheme), ringWidth, Qt::SolidLine, Qt::RoundCap));
        // From twelve o'clock, clockwise: Qt's angles grow anticlockwise from three o'clock.
        painter.drawArc(circle, 90 * 16, -int(std::lround(progress * 360 * 16)));
    }
    painter.restore();
    // The text is given the circle's side as its width, not the frame's, because it has to sit
    // inside the ring. It is drawn after restore(), so the ring's pen does not carry over.
    FaceLayout::drawCentred(
        painter, frame,
        FaceLayout::text(format(u"h:mm"_s), ringTimeStyle, ThemeColor::primary().resolve(scheme), ringSide));
}

void ClockTile::paintDayNumber(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor red = ThemeColor::hueText(ThemeColor::Hue::red).resolve(scheme);
    // QString::toUpper ignores the system's locale, so an "i" becomes a plain "I" on a Turkish
    // system too.
    const FacePiece weekday = FaceLayout::text(format(u"EEE"_s).toUpper(), weekdayStyle, red, frame.width());
    // No width is passed for the day, which is at most two digits long.
    const FacePiece day = FaceLayout::text(format(u"d"_s), dayStyle, ThemeColor::primary().resolve(scheme));
    FaceLayout::drawCentred(painter, frame, FaceLayout::column({ weekday, day }, 0));
}

void ClockTile::paintToday(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const WeatherLine weather = weatherLine();
    // This version stands when there is no reading or the reading has no symbol; otherwise it is
    // replaced below by a row with an icon.
    FacePiece line
        = FaceLayout::text(weather.text, weatherStyle, weather.reading ? primary : muted, frame.width());
    if (weather.reading && !weather.symbol.isEmpty()) {
        const FacePiece icon = FaceLayout::symbol(weather.symbol, Theme::TextSize::micro, primary);
        // The 3 is the row's spacing below and has to change with it. A frame of 120 and an icon
        // of 10 leave 107 for the text; a frame narrower than the icon leaves 0.
        const double room = std::max(0.0, frame.width() - icon.size.width() - 3);
        line = FaceLayout::row({ icon, FaceLayout::text(weather.text, weatherStyle, primary, room) }, 3);
    }
    const FacePiece date = FaceLayout::text(format(u"EEEE, MMM d"_s), todayDateStyle, muted, frame.width());
    const FacePiece time = FaceLayout::text(format(u"h:mm a"_s), todayTimeStyle, primary, frame.width());
    FaceLayout::drawCentred(painter, frame, FaceLayout::column({ date, time, line }, 2));
}

void ClockTile::paintFlip(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    // The cards are translucent black, so a dark surface needs more of it for them to stand out.
    // The choice follows the context's surface, not the scheme passed in.
    const double cardOpacity = m_context.surface() == Theme::Surface::dark ? 0.3 : 0.16;
    QList<FacePiece> cells;
    for (const QString &character : ClockFaces::flipCells(format(u"HH:mm"_s))) {
        // A colon gets the same padding as a digit but no card, so it lines up with its
        // neighbours.
        const bool card = character != u":"_s;
        // The background painter runs in drawCentred, after this pass of the loop has ended, so it
        // captures both values by copy; a reference to card would dangle.
        cells.append(FaceLayout::padded(FaceLayout::text(character, flipStyle, primary), 2, 8,
                                        [card, cardOpacity](QPainter &p, const QRectF &rect) {
                                            if (!card) {
                                                return;
                                            }
                                            p.save();
                                            p.setPen(Qt::NoPen);
                                            p.setBrush(QColor::fromRgbF(0, 0, 0, cardOpacity));
                                            p.drawPath(ContinuousCorners::roundedRect(rect, 6));
                                            p.restore();
                                        }));
    }
    FaceLayout::drawCentred(painter, frame, FaceLayout::row(cells, 2));
}
