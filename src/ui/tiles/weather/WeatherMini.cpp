/*
 * Turns a weather reading into one of seven small faces. texts() picks the strings for the face in
 * a fixed order, and paint() calls it, sets those strings by position beside symbols and colours,
 * and draws the result centred. The two switches therefore form a pair: a string added, dropped or
 * moved in one must be matched in the other. A reading without weather data skips the faces and
 * shows its value alone.
 */
#include "ui/tiles/weather/WeatherMini.h"

#include "model/routines/WeatherCondition.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Size = Theme::TextSize;
using Weight = Theme::TextWeight;
using Face = Theme::TextFace;

// Stands in for an absent value and for a date that cannot be parsed.
const QString missing = u"—"_s;

TextStyle style(Size size, Weight weight, Face face = Face::standard)
{
    return { size, weight, face };
}

// The colours of one drawing.
struct Colours
{
    QColor primary;
    QColor muted;
    QColor yellow;
    QColor orange;
    QColor cyan;
};

// The condition line wraps onto as many lines as the height left for it holds, at least one.
FacePiece conditionLine(const QString &text, const TextStyle &style, const QColor &color, double width,
                        double room)
{
    const double line = QFontMetricsF(style.font()).height();
    // Wrapping starts only when two full lines fit: with a line height of 14, a room of 27 gives 1
    // line and 45 gives 3. The count stops at 8, and the test on the line height keeps the
    // division from having a zero divisor.
    const int lines = line > 0 && room >= 2 * line ? int(std::min(room / line, 8.0)) : 1;
    return FaceLayout::wrapped(text, style, color, width, lines);
}

std::optional<int> codeAt(const QList<int> &codes, qsizetype index)
{
    // A reading may hold fewer codes than days; the missing ones become an empty optional, which
    // the symbol lookup accepts. The index must not be negative.
    return index < codes.size() ? std::optional<int>(codes.at(index)) : std::nullopt;
}

} // namespace

WeatherMini::WeatherMini(DockWidget widget, RemoteValue result)
    : m_widget(std::move(widget))
    , m_result(std::move(result))
{
}

QString WeatherMini::day(const QString &date)
{
    const std::optional<QDate> parsed = WeatherFaces::day(date);
    if (!parsed) {
        return missing;
    }
    // Noon in UTC is on that day everywhere, so the weekday needs no zone of the user's.
    return FaceText::format(QDateTime(*parsed, QTime(12, 0), QTimeZone::utc()), u"EEE"_s, u"UTC"_s);
}

// Returns the strings of the current face in the order paint() indexes them. The length depends on
// the face and on which parts of the reading are present.
QStringList WeatherMini::texts() const
{
    const QString value = m_result.value.value_or(missing);
    // The single entry here is what paint() takes with first() when there is no weather.
    if (!m_result.weather) {
        return { value };
    }
    const WeatherSnapshot &weather = *m_result.weather;
    switch (face()) {
    case WeatherFace::wind: {
        QStringList result { WeatherFaces::speed(weather.wind),
                             weather.windDirection ? WeatherCondition::direction(*weather.windDirection)
                                                   : u"Direction unavailable"_s };
        // Gusts are the only optional entry, so they come last and leave the other two positions
        // fixed.
        if (weather.windGusts) {
            result.append(WeatherFaces::gusts(*weather.windGusts));
        }
        return result;
    }
    case WeatherFace::detailed:
        return { value, weather.city, WeatherFaces::speed(weather.wind),
                 WeatherFaces::precipitation(weather.precipitation) };
    case WeatherFace::sunCycle:
        return { weather.sunrise, weather.sunset };
    // Each day adds its name, its high and, if there is one, its low. Three highs with two lows
    // give 3 + 3 + 2 = 8 entries, so a day's position cannot be found by multiplying.
    case WeatherFace::forecast: {
        QStringList result;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, weather.highs.size()); ++i) {
            // value() yields an empty string when there are fewer dates than highs, where at()
            // would be out of range.
            result.append(i == 0 ? u"Today"_s : day(weather.days.value(i)));
            result.append(WeatherFaces::temperature(weather.highs.at(i)));
            if (i < weather.lows.size()) {
                result.append(WeatherFaces::temperature(weather.lows.at(i)));
            }
        }
        return result;
    }
    // Entries come in pairs of hour and temperature, at most six in all; paint() steps through
    // them two at a time.
    case WeatherFace::hourly: {
        QStringList result;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, weather.hourly.size()); ++i) {
            result.append(WeatherFaces::hourLabel(weather.hourly.at(i).first));
            result.append(WeatherFaces::temperature(weather.hourly.at(i).second));
        }
        return result;
    }
    case WeatherFace::condition:
        return { m_result.subtitle, weather.city };
    case WeatherFace::compact:
        // A failed update takes the place of the condition while the value stays on show.
        return { value, m_result.failed ? u"Update failed"_s : m_result.subtitle };
    }
    return {};
}

// Builds one FacePiece for the current face and draws it centred. Pieces know their size once
// built, so the faces that must fit a width or height create their fixed parts first and give the
// remainder to the text.
void WeatherMini::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const Colours ink { ThemeColor::primary().resolve(scheme), ThemeColor::muted().resolve(scheme),
                        ThemeColor::hue(ThemeColor::Hue::yellow).resolve(scheme),
                        ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme),
                        ThemeColor::hue(ThemeColor::Hue::cyan).resolve(scheme) };
    const double width = frame.width();
    const QStringList shown = texts();

    // Leaves before the switch, whose cases index entries that the single-entry list does not
    // have.
    if (!m_result.weather) {
        // The reading's text alone, in the desktop's title 2 style.
        FaceLayout::drawCentred(
            painter, frame,
            FaceLayout::text(shown.first(), TextStyle::of(Theme::NamedStyle::title2), ink.primary, width));
        return;
    }
    const WeatherSnapshot &weather = *m_result.weather;
    FacePiece face;
    // The local variable hides the method of the same name, hence the explicit this.
    switch (this->face()) {
    case WeatherFace::wind: {
        // The symbol needs a finite angle, so a missing, infinite or NaN direction is drawn at 0
        // degrees.
        const double degrees
            = weather.windDirection && std::isfinite(*weather.windDirection) ? *weather.windDirection : 0;
        QList<FacePiece> lines {
            FaceLayout::text(shown.at(0), style(Size::title, Weight::bold, Face::numeric), ink.primary),
            FaceLayout::text(shown.at(1), style(Size::micro, Weight::semibold), ink.muted),
        };
        if (shown.size() > 2) {
            lines.append(
                FaceLayout::text(shown.at(2), style(Size::micro, Weight::regular, Face::numeric), ink.muted));
        }
        face = FaceLayout::row(
            { FaceLayout::symbol(u"location.north.fill"_s, Size::largeTitle, ink.cyan, degrees),
              FaceLayout::column(lines, 3, Qt::AlignLeft) },
            12);
        break;
    }
    case WeatherFace::detailed: {
        const FacePiece current = FaceLayout::column(
            { FaceLayout::symbol(m_result.symbol, Size::title, ink.yellow),
              FaceLayout::text(shown.at(0), style(Size::title, Weight::bold, Face::numeric), ink.primary) },
            3);
        const TextStyle detail = style(Size::micro, Weight::regular);
        const auto labelled = [&](const QString &symbol, const QString &text) {
            return FaceLayout::row({ FaceLayout::symbol(symbol, Size::micro, ink.muted),
                                     FaceLayout::text(text, detail, ink.muted) },
                                   3);
        };
        // The 12 is the gap of the row below and must change with it. In a width of 200 with a
        // current column of 50, the city gets 138; a frame that is too narrow gives 0 rather than
        // a negative width.
        const double room = std::max(0.0, width - current.size.width() - 12);
        face = FaceLayout::row(
            { current,
              FaceLayout::column(
                  { FaceLayout::text(shown.at(1), style(Size::micro, Weight::semibold), ink.muted, room),
                    labelled(u"wind"_s, shown.at(2)), labelled(u"drop.fill"_s, shown.at(3)) },
                  4, Qt::AlignLeft) },
            12);
        break;
    }
    case WeatherFace::sunCycle: {
        const auto sun = [&](const QString &symbol, const QString &time) {
            return FaceLayout::column(
                { FaceLayout::symbol(symbol, Size::title, ink.orange),
                  FaceLayout::text(time, style(Size::heading, Weight::semibold, Face::numeric),
                                   ink.primary) },
                5);
        };
        face = FaceLayout::row({ sun(u"sunrise.fill"_s, shown.at(0)), sun(u"sunset.fill"_s, shown.at(1)) },
                               25);
        break;
    }
    case WeatherFace::forecast: {
        QList<FacePiece> days;
        // Walks through the strings as they are used, since days with and without a low take three
        // or two. With three highs and one low, the days start at 0, 3 and 5. The loop bound and
        // the test for a low must stay the same as in texts().
        qsizetype next = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, weather.highs.size()); ++i) {
            // Items in a braced list are evaluated from left to right, so the name is taken before
            // the high.
            QList<FacePiece> column {
                FaceLayout::text(shown.at(next++), style(Size::micro, Weight::medium), ink.muted),
                FaceLayout::symbol(WeatherCondition::symbol(codeAt(weather.codes, i)), Size::body,
                                   ink.orange),
                FaceLayout::text(shown.at(next++), style(Size::body, Weight::bold, Face::numeric),
                                 ink.primary),
            };
            if (i < weather.lows.size()) {
                column.append(FaceLayout::text(
                    shown.at(next++), style(Size::micro, Weight::regular, Face::numeric), ink.muted));
            }
            days.append(FaceLayout::column(column, 3));
        }
        face = FaceLayout::row(days, 14);
        break;
    }
    case WeatherFace::hourly: {
        QList<FacePiece> hours;
        // Asking for i + 1 as well means a pair is only read when both halves exist.
        for (qsizetype i = 0; i + 1 < shown.size(); i += 2) {
            hours.append(FaceLayout::column(
                { FaceLayout::text(shown.at(i), style(Size::micro, Weight::regular, Face::numeric),
                                   ink.muted),
                  FaceLayout::text(shown.at(i + 1), style(Size::title, Weight::bold, Face::numeric),
                                   ink.primary) },
                8));
        }
        face = FaceLayout::row(hours, 16);
        break;
    }
    case WeatherFace::condition: {
        const FacePiece symbol = FaceLayout::symbol(m_result.symbol, Size::title, ink.yellow);
        const FacePiece city
            = FaceLayout::text(shown.at(1), style(Size::micro, Weight::regular), ink.muted, width);
        // What the symbol, the city and the two gaps of 4 leave over. In a frame 100 high with a
        // symbol of 24 and a city line of 14, that is 54, enough for three condition lines of 18.
        const double room = frame.height() - symbol.size.height() - city.size.height() - 2 * 4;
        face = FaceLayout::column(
            { symbol,
              conditionLine(shown.at(0), style(Size::body, Weight::semibold), ink.primary, width, room),
              city },
            4);
        break;
    }
    case WeatherFace::compact: {
        const FacePiece icon = FaceLayout::symbol(m_result.symbol, Size::largeTitle, ink.yellow);
        // The 8 matches the gap of the row built below. Value and condition share this width, as
        // they stand in one column beside the icon.
        const double room = std::max(0.0, width - icon.size.width() - 8);
        const FacePiece value = FaceLayout::text(
            shown.at(0), style(Size::largeTitle, Weight::semibold, Face::numeric), ink.primary, room, 0.6);
        // The value has to be built first: the condition may only fill the height it leaves, less
        // the column's gap of 2.
        const FacePiece condition = conditionLine(shown.at(1), style(Size::micro, Weight::regular), ink.muted,
                                                  room, frame.height() - value.size.height() - 2);
        face = FaceLayout::row({ icon, FaceLayout::column({ value, condition }, 2, Qt::AlignLeft) }, 8);
        break;
    }
    }
    FaceLayout::drawCentred(painter, frame, face);
}
