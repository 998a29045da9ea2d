#include "ui/settings/LayoutGrid.h"

#include "model/settings/SettingsMetrics.h"
#include "model/shell/MenuBarSummary.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/LayoutDiagram.h"
#include "ui/settings/SettingsSection.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace {

QFont titleFont()
{
    return Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard);
}

QFont detailFont()
{
    return Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard);
}

// Lays the description out at the width and draws as many whole lines as the box holds, at
// most four; the rest is left out.
void drawDetail(QPainter &painter, const QString &text, const QRectF &box)
{
    QTextLayout layout(text, detailFont(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int placed = 0;
    while (placed < SettingsMetrics::layoutDetailLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(box.width());
        if (y + line.height() > box.height() + 0.5) {
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++placed;
    }
    layout.endLayout();
    // A line that did not fit was still made; only the placed ones are drawn.
    for (int index = 0; index < placed; ++index) {
        layout.lineAt(index).draw(&painter, box.topLeft());
    }
}

} // namespace

LayoutCard::LayoutCard(DockLayout layout, QWidget *parent)
    : QAbstractButton(parent)
    , m_layout(layout)
{
    setAccessibleName(title(layout));
    setAccessibleDescription(detail(layout));
    setToolTip(detail(layout));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LayoutCard::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

double LayoutCard::titleHeight() const
{
    return std::ceil(QFontMetricsF(titleFont()).height());
}

QSize LayoutCard::sizeHint() const
{
    const double height = 2 * SettingsMetrics::layoutCardPadding + SettingsMetrics::layoutDiagramHeight
        + 2 * SettingsMetrics::layoutCardSpacing + titleHeight() + SettingsMetrics::layoutDetailHeight;
    return QSize(180, int(std::ceil(height)));
}

QSize LayoutCard::minimumSizeHint() const
{
    return QSize(int(2 * SettingsMetrics::layoutCardPadding + SettingsMetrics::layoutGridSpacing),
                 sizeHint().height());
}

void LayoutCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QRectF card = QRectF(rect()).adjusted(
        SettingsMetrics::layoutCardOutline / 2, SettingsMetrics::layoutCardOutline / 2,
        -SettingsMetrics::layoutCardOutline / 2, -SettingsMetrics::layoutCardOutline / 2);
    QPainterPath plate;
    plate.addRoundedRect(card, SettingsMetrics::layoutCardRadius, SettingsMetrics::layoutCardRadius);
    // Black at 28 % is a dark plate on a dark window; on a light one, a faint shade reads alike.
    painter.fillPath(plate, QColor(0, 0, 0, scheme == ColorScheme::dark ? int(0.28 * 255) : int(0.06 * 255)));
    if (m_selected || hasFocus()) {
        QColor outline = ThemeColor::electric().resolve(scheme);
        if (!m_selected) {
            // The keyboard's place, fainter than the choice.
            outline.setAlphaF(0.45);
        }
        painter.setPen(QPen(outline, SettingsMetrics::layoutCardOutline));
        painter.drawPath(plate);
    }

    const QRectF content
        = QRectF(rect()).adjusted(SettingsMetrics::layoutCardPadding, SettingsMetrics::layoutCardPadding,
                                  -SettingsMetrics::layoutCardPadding, -SettingsMetrics::layoutCardPadding);
    LayoutDiagram::draw(
        painter, QRectF(content.left(), content.top(), content.width(), SettingsMetrics::layoutDiagramHeight),
        m_layout, scheme, false);
    double y = content.top() + SettingsMetrics::layoutDiagramHeight + SettingsMetrics::layoutCardSpacing;
    painter.setPen(ThemeColor::primary().resolve(scheme));
    painter.setFont(titleFont());
    const QFontMetricsF titleMetrics(titleFont());
    painter.drawText(QRectF(content.left(), y, content.width(), titleHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(title(m_layout), Qt::ElideRight, content.width()));
    y += titleHeight() + SettingsMetrics::layoutCardSpacing;
    painter.setPen(ThemeColor::muted().resolve(scheme));
    drawDetail(painter, detail(m_layout),
               QRectF(content.left(), y, content.width(), SettingsMetrics::layoutDetailHeight));
}

LayoutGrid::LayoutGrid(SettingsSection &section, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(SettingsMetrics::layoutGridSpacing);
    grid->setVerticalSpacing(SettingsMetrics::layoutGridSpacing);
    for (int column = 0; column < SettingsMetrics::layoutGridColumns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, SettingsMetrics::layoutGridSpacing);
    }
    const QList<DockLayout> &layouts = allDockLayouts();
    for (qsizetype index = 0; index < layouts.size(); ++index) {
        auto *card = new LayoutCard(layouts[index], this);
        grid->addWidget(card, int(index / SettingsMetrics::layoutGridColumns),
                        int(index % SettingsMetrics::layoutGridColumns));
        connect(card, &LayoutCard::clicked, this, [&section, layout = layouts[index]] {
            section.change([layout](DockConfiguration &configuration) { configuration.layout = layout; });
        });
        m_cards.append(card);
    }
    section.follow([this](const DockConfiguration &configuration) {
        for (LayoutCard *card : std::as_const(m_cards)) {
            card->setSelected(card->layout() == configuration.layout);
        }
    });
}
