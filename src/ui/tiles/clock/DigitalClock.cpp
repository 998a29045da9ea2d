/*
 * Turns a widget's kind, date and options into one or two lines of text and draws them as a
 * centred column. lines() picks the words and paint() lays them out, and the two rely on one
 * order: the time first, the date or place label second. The kind selects the time pattern,
 * whether there is a second line, and the text styles.
 */
#include "ui/tiles/clock/DigitalClock.h"

#include "model/configuration/WidgetOption.h"
#include "model/faces/ClockFace.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr double digitalSpacing = 2;
constexpr double smallestScale = 0.6;
const TextStyle digitalDateStyle { Theme::TextSize::micro, Theme::TextWeight::medium,
                                   Theme::TextFace::standard };
const TextStyle labelStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };

// Keeps an absent key, which gives nothing, apart from a stored value, even an empty one.
std::optional<QString> option(const WidgetContext &context, const QString &key)
{
    const auto found = context.widget.options.constFind(key);
    return found != context.widget.options.constEnd() ? std::optional<QString>(found.value()) : std::nullopt;
}

} // namespace

DigitalClock::DigitalClock(WidgetContext context)
    : m_context(std::move(context))
{
}

QStringList DigitalClock::lines() const
{
    const QString &kind = m_context.widget.kind;
    const std::optional<QString> zone = option(m_context, WidgetOption::timezone);
    QStringList result { FaceText::format(m_context.date, ClockFaces::digitalPattern(kind), zone) };
    if (kind == "digitalClock"_L1) {
        result.append(FaceText::format(m_context.date, u"EEE, MMM d"_s, zone));
    } else if (kind == "worldClockCity"_L1) {
        const QString fallback
            = ClockFaces::defaultZoneLabel(QString::fromLatin1(QTimeZone::systemTimeZoneId()));
        result.append(m_context.value(WidgetOption::zoneLabel, fallback));
    }
    return result;
}

void DigitalClock::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // The list starts with the time for every kind, so first() below never meets an empty list.
    const QStringList texts = lines();
    const bool seconds = m_context.widget.kind == "timeSeconds"_L1;
    const TextStyle timeStyle { seconds ? Theme::TextSize::title : Theme::TextSize::largeTitle,
                                Theme::TextWeight::bold, Theme::TextFace::numeric };
    const QColor muted = ThemeColor::muted().resolve(scheme);
    // The time shrinks to fit the frame before it is cut: in a frame 60 wide, a time 80 wide is
    // drawn at 0.75, while one 120 wide stops at 0.6 and loses its end to an ellipsis.
    QList<FacePiece> pieces {
        FaceLayout::text(texts.first(), timeStyle, ThemeColor::primary().resolve(scheme), frame.width(),
                         smallestScale),
    };
    if (texts.size() > 1) {
        const TextStyle &style = m_context.widget.kind == "digitalClock"_L1 ? digitalDateStyle : labelStyle;
        // An empty label keeps its line.
        FacePiece second = FaceLayout::text(texts.at(1), style, muted, frame.width());
        second.size.setHeight(style.lineHeight());
        pieces.append(second);
    }
    FaceLayout::drawCentred(painter, frame, FaceLayout::column(pieces, digitalSpacing));
}
