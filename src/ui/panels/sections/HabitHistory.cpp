/*
 * Builds a row of day items once and afterwards only refreshes their state. The constructor
 * creates the items in order, set() hands each one a date and a done flag, and each item then
 * paints itself from those two values. completedDays() reads the same flags back, so its list
 * matches what is painted.
 */
#include "ui/panels/sections/HabitHistory.h"

#include "model/routines/HabitMath.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimeZone>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int columnWidth = 24;

QFont labelFont()
{
    return Theme::font(Theme::NamedStyle::caption2);
}

// A mark is a symbol of the panel's text size, framed by its ink, as both marks' circles are.
double markBox()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
}

QRectF markInk()
{
    return SymbolCatalog::shared().inkRect(u"circle"_s, markBox());
}

// One day: its weekday letter over its mark.
class HabitDay : public QWidget
{
public:
    explicit HabitDay(QWidget *parent)
        : QWidget(parent)
    {
        const int labelHeight = QFontMetrics(labelFont()).height();
        // The ink height can be fractional, so it is rounded up to keep the mark's lower edge
        // inside the widget.
        setFixedSize(columnWidth,
                     labelHeight + HabitHistory::markSpacing + int(std::ceil(markInk().height())));
    }

    // The mark is only painted, so its state is also put into the accessible name here; both must
    // change together.
    void set(const QDate &day, bool done)
    {
        m_day = day;
        m_done = done;
        setAccessibleName(SectionKit::abbreviatedDate(day) + (done ? u", completed"_s : u", incomplete"_s));
        update();
    }

    bool isDone() const { return m_done; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = labelFont();
        painter.setFont(font);
        const double labelHeight = QFontMetricsF(font).height();
        const ColorScheme scheme = SectionKit::scheme(*this);
        const QColor muted = ThemeColor::muted().resolve(scheme);
        painter.setPen(ThemeColor::primary().resolve(scheme));
        painter.drawText(QRectF(0, 0, width(), labelHeight), Qt::AlignCenter,
                         SectionKit::displayLocale().dayName(m_day.dayOfWeek(), QLocale::NarrowFormat));
        const QRectF ink = markInk();
        const QPointF middle(width() / 2.0, labelHeight + HabitHistory::markSpacing + ink.height() / 2);
        // Places the box so that the centre of the ink, not of the box, falls on middle. With the
        // ink centred at (8, 9) and middle at (12, 30), the box starts at (4, 21).
        const QRectF box(middle - ink.center(), QSizeF(markBox(), markBox()));
        if (m_done) {
            SymbolCatalog::shared().draw(painter, box, u"checkmark.circle.fill"_s,
                                         ThemeColor::hue(ThemeColor::Hue::mint).resolve(scheme));
        } else {
            SymbolCatalog::shared().draw(painter, box, u"circle"_s, muted);
        }
    }

private:
    QDate m_day;
    bool m_done = false;
};

} // namespace

HabitHistory::HabitHistory(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (int index = 0; index < days; ++index) {
        auto *item = new HabitDay(this);
        row->addWidget(item, 0, Qt::AlignVCenter);
        m_items.append(item);
    }
}

void HabitHistory::set(const DockWidget &widget, const QDateTime &date)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QSet<QString> completed = HabitMath::completed(widget);
    const QDate last = date.toTimeZone(zone).date();
    for (int index = 0; index < days; ++index) {
        // Counts back in calendar days: index 0 gives 0 - 6, six days before last, and index 6
        // gives last itself.
        const QDate day = last.addDays(index - (days - 1));
        // The cast holds because the constructor appends nothing but HabitDay items. The key is
        // made from the first valid moment of the day, as a clock change can skip midnight in some
        // zones.
        static_cast<HabitDay *>(m_items.at(index))
            ->set(day, completed.contains(HabitMath::key(day.startOfDay(zone), zone)));
    }
}

QList<bool> HabitHistory::completedDays() const
{
    QList<bool> done;
    for (const QWidget *item : m_items) {
        done.append(static_cast<const HabitDay *>(item)->isDone());
    }
    return done;
}
