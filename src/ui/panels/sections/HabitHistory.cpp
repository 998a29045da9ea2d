#include "ui/panels/sections/HabitHistory.h"

#include "model/routines/HabitMath.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr double columnWidth = 24;

Theme::TextSize labelSize = Theme::TextSize::micro;

} // namespace

HabitHistory::HabitHistory(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HabitHistory::set(const DockWidget &widget, const QDateTime &date)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QSet<QString> completed = HabitMath::completed(widget);
    const QDate last = date.toTimeZone(zone).date();
    m_dates.clear();
    m_done.clear();
    QStringList labels;
    for (int offset = days - 1; offset >= 0; --offset) {
        const QDate day = last.addDays(-offset);
        m_dates.append(day);
        const bool done = completed.contains(HabitMath::key(day.startOfDay(zone), zone));
        m_done.append(done);
        labels.append(SectionKit::displayLocale().toString(day, QLocale::ShortFormat)
                      + (done ? u", completed"_s : u", incomplete"_s));
    }
    setAccessibleDescription(labels.join(u"; "_s));
    update();
}

QSize HabitHistory::sizeHint() const
{
    const QFontMetrics metrics(
        Theme::textFont(labelSize, Theme::TextWeight::regular, Theme::TextFace::standard));
    return { int(days * columnWidth + (days - 1) * spacing), int(metrics.height() + 4 + mark) };
}

void HabitHistory::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::textFont(labelSize, Theme::TextWeight::regular, Theme::TextFace::standard);
    painter.setFont(font);
    const double labelHeight = QFontMetricsF(font).height();
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const QColor mint = ThemeColor::hue(ThemeColor::Hue::mint).resolve(scheme);
    for (int index = 0; index < m_dates.size(); ++index) {
        const double x = index * (columnWidth + spacing);
        const QString weekday
            = SectionKit::displayLocale().dayName(m_dates.at(index).dayOfWeek(), QLocale::NarrowFormat);
        painter.setPen(muted);
        painter.drawText(QRectF(x, 0, columnWidth, labelHeight), Qt::AlignCenter, weekday);
        const QRectF box(x + (columnWidth - mark) / 2, labelHeight + 4, mark, mark);
        if (m_done.at(index)) {
            SymbolCatalog::shared().draw(painter, box, u"checkmark.circle.fill"_s, mint);
        } else {
            SymbolCatalog::shared().draw(painter, box, u"circle"_s, muted);
        }
    }
}
