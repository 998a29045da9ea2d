#include "ui/panels/sections/FittedAmount.h"

#include "model/tools/AmountLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The largest size one line may shrink to before lines are broken: smaller digits on one line
// read worse than the same amount at this size on two.
constexpr double oneLineShare = 0.6;
// The smallest size, where what still does not fit is cut.
constexpr double smallestShare = 0.5;

QFont sized(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

} // namespace

FittedAmount::FittedAmount(const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittedAmount::setText(const QString &text)
{
    // The program's own text, bounded by the largest number there is: kept whole, since a
    // number cut short reads as a smaller one.
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_fittedWidth = -1;
    setAccessibleName(m_text);
    setToolTip(shownAt(width()).lines.join(QString()) == m_text ? QString() : m_text);
    updateGeometry();
    update();
}

const FittedAmount::Shown &FittedAmount::shownAt(int width) const
{
    if (width != m_fittedWidth) {
        m_fitted = fit(width);
        m_fittedWidth = width;
    }
    return m_fitted;
}

FittedAmount::Shown FittedAmount::fit(int width) const
{
    if (m_text.isEmpty()) {
        return { m_font, {} };
    }
    const double room = std::max(1, width);
    const int largest = m_font.pixelSize();
    const int oneLine = int(std::ceil(largest * oneLineShare));
    const int smallest = int(std::ceil(largest * smallestShare));
    for (int pixels = largest; pixels >= smallest; --pixels) {
        const QFont font = sized(m_font, pixels);
        const QFontMetricsF metrics(font);
        const AmountLines::Lines lines = AmountLines::wrap(
            m_text, room, pixels >= oneLine ? 1 : maximumLines,
            [&metrics](QStringView part) { return metrics.horizontalAdvance(part.toString()); });
        if (lines.fits) {
            return { font, lines.lines };
        }
    }
    // The last line holds all the others left: it keeps its start and its end (the cents, and a
    // currency written after the digits) around the cut. Digits without groups to break between
    // are cut on one line.
    const QFont font = sized(m_font, smallest);
    const QFontMetricsF metrics(font);
    const auto measure = [&metrics](QStringView part) { return metrics.horizontalAdvance(part.toString()); };
    QStringList lines = AmountLines::wrap(m_text, room, maximumLines, measure).lines;
    if (std::any_of(lines.cbegin(), lines.cend() - 1,
                    [&](const QString &line) { return measure(line) > room; })) {
        lines = { m_text };
    }
    lines.last() = metrics.elidedText(lines.last(), Qt::ElideMiddle, room);
    return { font, lines };
}

double FittedAmount::lineStep(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return std::max(metrics.lineSpacing(), metrics.height());
}

int FittedAmount::heightForWidth(int width) const
{
    const Shown &shown = shownAt(width);
    return int(std::ceil(lineStep(shown.font) * double(shown.lines.size())));
}

QSize FittedAmount::sizeHint() const
{
    const int width = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text)));
    return { width, heightForWidth(width) };
}

QSize FittedAmount::minimumSizeHint() const
{
    // Never wider than what holds it: the amount shrinks, breaks or is cut instead.
    return { 0, heightForWidth(width()) };
}

void FittedAmount::paintEvent(QPaintEvent *)
{
    const Shown &shown = shownAt(width());
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(QPalette::WindowText));
    const double ascent = QFontMetricsF(shown.font).ascent();
    const double step = lineStep(shown.font);
    double top = 0;
    for (const QString &line : shown.lines) {
        painter.drawText(QPointF(0, top + ascent), line);
        top += step;
    }
}

void FittedAmount::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width may shrink, break or cut the amount anew.
    setToolTip(shownAt(width()).lines.join(QString()) == m_text ? QString() : m_text);
    updateGeometry();
}
