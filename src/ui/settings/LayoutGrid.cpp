/*
 * Lays the cards out and paints each one by hand. A click only writes the layout through the
 * section; the configuration then comes back through the follow callback, which sets each card's
 * checked state, and the outline is painted from that state. A card's height is added up from the
 * same metrics and font helpers that painting steps through, so the two have to change together.
 */
#include "ui/settings/LayoutGrid.h"

#include "model/settings/SettingsMetrics.h"
#include "model/shell/MenuBarSummary.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/LayoutDiagram.h"
#include "ui/settings/OutsetItem.h"
#include "ui/settings/SettingsSection.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// The card's plate: black at 28 % on either window.
constexpr double plateOpacity = 0.28;

// The description's ink: the muted grey, which on the light window's plate reads at less than
// 4.5:1 unless at full strength.
const ThemeColor detailInk { QColor(60, 60, 67), ThemeColor::muted().resolve(ColorScheme::dark) };

QFont titleFont()
{
    return Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard);
}

QFont detailFont()
{
    return Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard);
}

// The box the description is set in: four lines of its type, at least the designed height.
double detailHeight()
{
    // At a line height of 15.2, four lines give 60.8, rounded up to 61; that counts only when it
    // exceeds the designed height, so larger type grows the box and smaller type never shrinks it.
    return std::max(SettingsMetrics::layoutDetailHeight,
                    std::ceil(SettingsMetrics::layoutDetailLines * QFontMetricsF(detailFont()).height()));
}

// Lays the description out at the width and draws it on at most four lines; a description that
// needs more ends its fourth line with an ellipsis.
void drawDetail(QPainter &painter, const QString &text, const QRectF &box)
{
    // Laid out for the painter's device, so the line breaks are measured at the resolution the
    // text is drawn at.
    QTextLayout layout(text, detailFont(), painter.device());
    QTextOption option;
    // A word wider than the box is broken inside the word instead of running past the card's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int placed = 0;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // A line beyond the limit is created only to learn that text is left over. With four lines
        // allowed, the fifth valid one sets `more` and ends the loop without being given a width
        // or a position.
        if (placed == SettingsMetrics::layoutDetailLines) {
            more = true;
            break;
        }
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++placed;
    }
    layout.endLayout();
    const int whole = more ? placed - 1 : placed;
    for (int index = 0; index < whole; ++index) {
        layout.lineAt(index).draw(&painter, box.topLeft());
    }
    if (more) {
        const QTextLine last = layout.lineAt(whole);
        const QFontMetricsF metrics(detailFont(), painter.device());
        // Takes everything from the last line's start to the end of the text, not just what fitted
        // on it, so that there is an overflow for the ellipsis to stand for. Runs of white space
        // and line breaks become single spaces, as this is drawn on one line.
        const QString rest = text.mid(last.textStart()).simplified();
        painter.setFont(detailFont());
        painter.drawText(QRectF(box.left(), box.top() + last.y(), box.width(), last.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(rest, Qt::ElideRight, box.width()));
    }
}

} // namespace

LayoutCard::LayoutCard(DockLayout layout, QWidget *parent)
    : QAbstractButton(parent)
    , m_layout(layout)
{
    // The card paints its title and description itself and sets no button text, so assistive
    // technologies get both from here.
    setAccessibleName(title(layout));
    setAccessibleDescription(detail(layout));
    setToolTip(detail(layout));
    // Without this, setChecked() does nothing and the configured layout would never be outlined.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double LayoutCard::titleHeight() const
{
    return std::ceil(QFontMetricsF(titleFont()).height());
}

QSize LayoutCard::sizeHint() const
{
    // The same stack that paintEvent() walks down: padding, picture, spacing, title, spacing,
    // description, padding.
    const double height = 2 * SettingsMetrics::layoutCardPadding + SettingsMetrics::layoutDiagramHeight
        + 2 * SettingsMetrics::layoutCardSpacing + titleHeight() + detailHeight();
    return QSize(180 + 2 * overhang, int(std::ceil(height)) + 2 * overhang);
}

QSize LayoutCard::minimumSizeHint() const
{
    // Lets the columns become far narrower than the preferred width. The height stays the same,
    // because the description's box has a fixed number of lines and longer text is cut, not given
    // more room.
    return QSize(int(2 * SettingsMetrics::layoutCardPadding + SettingsMetrics::layoutGridSpacing)
                     + 2 * overhang,
                 sizeHint().height());
}

void LayoutCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QRectF card = QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang);
    const QPainterPath plate = ContinuousCorners::roundedRect(card, SettingsMetrics::layoutCardRadius);
    painter.fillPath(plate, QColor::fromRgbF(0, 0, 0, float(plateOpacity)));
    // Disabled, the outline and the picture fade and the texts take the disabled ink.
    painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
    // A checked card looks the same with or without the keyboard focus; the fainter outline
    // appears only on a focused card that isn't the configured one.
    if (isChecked() || hasFocus()) {
        QColor outline = ThemeColor::electric().resolve(scheme);
        if (!isChecked()) {
            // The keyboard's place, fainter than the choice.
            outline.setAlphaF(0.45);
        }
        painter.setPen(QPen(outline, SettingsMetrics::layoutCardOutline));
        painter.drawPath(plate);
    }

    const QRectF content
        = card.adjusted(SettingsMetrics::layoutCardPadding, SettingsMetrics::layoutCardPadding,
                        -SettingsMetrics::layoutCardPadding, -SettingsMetrics::layoutCardPadding);
    // Never drawn as selected: checking a card changes its outline and not its plate, so the
    // picture keeps the scheme's own ink.
    LayoutDiagram::draw(
        painter, QRectF(content.left(), content.top(), content.width(), SettingsMetrics::layoutDiagramHeight),
        m_layout, scheme, false);
    // The texts' inks already account for the disabled state; left at the lower opacity, they
    // would fade twice.
    painter.setOpacity(1);
    double y = content.top() + SettingsMetrics::layoutDiagramHeight + SettingsMetrics::layoutCardSpacing;
    painter.setPen(Theme::controlInk(*this, ThemeColor::primary().resolve(scheme)));
    painter.setFont(titleFont());
    const QFontMetricsF titleMetrics(titleFont());
    painter.drawText(QRectF(content.left(), y, content.width(), titleHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(title(m_layout), Qt::ElideRight, content.width()));
    y += titleHeight() + SettingsMetrics::layoutCardSpacing;
    painter.setPen(Theme::controlInk(*this, detailInk.resolve(scheme)));
    drawDetail(painter, detail(m_layout), QRectF(content.left(), y, content.width(), detailHeight()));
}

LayoutGrid::LayoutGrid(SettingsSection &section, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    // Room for the outlines, which reach beyond the cards.
    grid->setContentsMargins(LayoutCard::overhang, LayoutCard::overhang, LayoutCard::overhang,
                             LayoutCard::overhang);
    grid->setHorizontalSpacing(SettingsMetrics::layoutGridSpacing);
    grid->setVerticalSpacing(SettingsMetrics::layoutGridSpacing);
    for (int column = 0; column < SettingsMetrics::layoutGridColumns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, SettingsMetrics::layoutGridSpacing);
    }
    const QList<DockLayout> &layouts = allDockLayouts();
    for (qsizetype index = 0; index < layouts.size(); ++index) {
        auto *card = new LayoutCard(layouts[index], this);
        // Fills row by row: with three columns, index 4 lands in row 1, column 1, and index 6
        // starts row 2.
        grid->addItem(new OutsetItem(card, LayoutCard::overhang),
                      int(index / SettingsMetrics::layoutGridColumns),
                      int(index % SettingsMetrics::layoutGridColumns));
        // The layout is captured by value, but the section by reference, so the section has to
        // outlive the cards.
        connect(card, &LayoutCard::clicked, this, [&section, layout = layouts[index]] {
            section.change([layout](DockConfiguration &configuration) { configuration.layout = layout; });
        });
        m_cards.append(card);
    }
    // Every card is set on each call, so the old choice is cleared along with marking the new one.
    // A layout that has no card leaves them all unchecked.
    section.follow([this](const DockConfiguration &configuration) {
        for (LayoutCard *card : std::as_const(m_cards)) {
            card->setSelected(card->layout() == configuration.layout);
        }
    });
}
