/*
 * Formats captions, clock text and percentages for timers and progress tiles. The widget's kind
 * selects the wording and whether time left or time elapsed is shown; TimeMath supplies the
 * seconds and their main text, to which a stopwatch adds a tenths digit. Stored numbers are
 * brought into range before they are printed.
 */
#include "model/faces/TimerFace.h"

#include "model/configuration/WidgetOption.h"
#include "model/faces/TileCaptions.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The longest time the clock text shows, in seconds.
constexpr double longestShown = 999'999'999;

// Every word with its first letter in capitals and the rest in small letters.
QString capitalised(const QString &text)
{
    // Lowering everything first leaves only word starts to change: "STANDING desk" becomes
    // "Standing Desk". Only white space starts a new word, so "sit-stand" becomes "Sit-stand".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

QString pomodoroCaption(const DockWidget &widget)
{
    // A missing phase counts as work; any other stored value reads as a break.
    const QString label
        = widget.options.value(WidgetOption::phase, u"work"_s) == "work"_L1 ? u"Focus"_s : u"Break"_s;
    qint64 cycle = TileCaptions::whole(widget.number(u"cycleLength"_s, 4));
    // Besides limiting the display, this keeps the remainder below from dividing by zero.
    if (cycle < 2) {
        cycle = 1;
    }
    qint64 done = TileCaptions::whole(widget.number(WidgetOption::sessions, 0)) % cycle;
    // The remainder keeps the sign of the count, so -1 in a cycle of 4 becomes 3 and shows "4/4".
    // Five sessions leave 1 and show "2/4".
    if (done < 0) {
        done += cycle;
    }
    return label
        + QString::asprintf(" %lld/%lld", static_cast<long long>(done + 1), static_cast<long long>(cycle));
}

} // namespace

namespace TimerFace {

QString caption(const DockWidget &widget, const QString &titleOrName)
{
    if (widget.kind == "pomodoro"_L1) {
        return pomodoroCaption(widget);
    }
    if (widget.kind == "posture"_L1) {
        return capitalised(widget.options.value(WidgetOption::phase, u"seated"_s));
    }
    return titleOrName.toUpper();
}

QString clock(const DockWidget &widget, const QDateTime &at)
{
    if (widget.kind != "stopwatch"_L1) {
        return TimeMath::display(TimeMath::remaining(widget, at));
    }
    const double seconds = TimeMath::elapsed(widget, at);
    const QString text = TimeMath::display(seconds);
    // Without a finite time there is no digit to add, so the text stands alone.
    if (!std::isfinite(seconds)) {
        return text;
    }
    return text + QString::asprintf(".%d", tenths(seconds));
}

int tenths(double seconds)
{
    if (!std::isfinite(seconds)) {
        return 0;
    }
    // The same limits as the clock text, so that the digit belongs to the time shown.
    const double shown = std::clamp(seconds, 0.0, longestShown);
    // Scaling comes before the cut: 83.46 becomes 834, whose last digit is 4. At the upper limit
    // the scaled value exceeds 32 bits, hence the 64-bit step.
    return static_cast<int>(static_cast<qint64>(std::trunc(shown * 10)) % 10);
}

CalendarUnit progressUnit(const QString &kind)
{
    if (kind.contains("Year"_L1)) {
        return CalendarUnit::Year;
    }
    if (kind.contains("Month"_L1)) {
        return CalendarUnit::Month;
    }
    return CalendarUnit::Day;
}

QString percent(double fraction)
{
    // NaN and infinities become 0 before the conversion to an integer. Cutting instead of rounding
    // shows 0.999 as "99%".
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return QString::asprintf("%lld%%", static_cast<long long>(std::trunc(shown * 100)));
}

} // namespace TimerFace
