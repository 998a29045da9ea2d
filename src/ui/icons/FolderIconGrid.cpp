/*
 * Shows the model's icon entries as a scrolling grid and builds cells just for the rows near the
 * viewport. A model change runs refresh, which lays the grid out again when the entries differ and
 * then marks the selected cell; scrolling and resizing go straight to placeCells. That method
 * works out row positions, moves the cells it still needs into a new hash, creates missing ones
 * and drops the rest. Selection belongs to the model: a click is passed to it and the checked
 * states are read back. A child view shows the artwork.
 */
#include "ui/icons/FolderIconGrid.h"

#include "model/common/DisplayText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/FolderIconModel.h"
#include "ui/icons/FolderIconArtworkView.h"
#include "ui/theme/PressFeedback.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int cellPadding = 6;
constexpr int cellLineGap = 4;

// Painting, naturalWidth and cellHeight share this font, so that what is measured is what is
// drawn.
QFont cellCaptionFont()
{
    return Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard);
}

} // namespace

FolderIconCell::FolderIconCell(const FolderIconEntry &entry, FolderIconDelivery &delivery,
                               FolderArtwork &artwork, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(entry)
    , m_artwork(new FolderIconArtworkView(entry, FolderIconGrid::artworkPixels, delivery, artwork, this))
    , m_press(new PressFeedback(this))
{
    connect(this, &QAbstractButton::pressed, m_press, [this] { m_press->press(QString(), true); });
    connect(this, &QAbstractButton::released, m_press, [this] { m_press->press(QString(), false); });
    connect(m_press, &PressFeedback::changed, this, &FolderIconCell::followPress);
    setFont(cellCaptionFont());
    setAccessibleName(entry.name);
    setToolTip(DisplayText::clipped(entry.creator ? entry.name + u" — "_s + *entry.creator : entry.name));
    setCheckable(true);
    // The artwork covers much of the cell, so mouse events over it are let through to the button.
    m_artwork->setAttribute(Qt::WA_TransparentForMouseEvents);
}

int FolderIconCell::naturalWidth(const FolderIconEntry &entry)
{
    const QFontMetricsF metrics(cellCaptionFont());
    double label = FolderIconGrid::artworkSide;
    label = std::max(label, metrics.horizontalAdvance(DisplayText::clipped(entry.name)));
    if (entry.creator) {
        label = std::max(label, metrics.horizontalAdvance(DisplayText::clipped(*entry.creator)));
    }
    // Rounded up so that a fraction of a point does not elide the text: a name 90.2 wide gives 91
    // + 12 = 103, a short one 84 + 12 = 96.
    return int(std::ceil(label)) + 2 * cellPadding;
}

void FolderIconCell::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const int side = FolderIconGrid::artworkSide;
    m_artwork->setGeometry((width() - side) / 2, cellPadding, side, side);
    followPress();
}

void FolderIconCell::followPress()
{
    // The centre is given in the artwork's own coordinates: in a cell 104 by 132 it is (52, 66),
    // which becomes (42, 60) with the artwork at (10, 6). It depends on the artwork's position, so
    // resizeEvent calls this after setGeometry.
    m_artwork->setPressScale(m_press->scale(QString()), QRectF(rect()).center() - QPointF(m_artwork->pos()));
}

void FolderIconCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_press->apply(painter, QString(), QRectF(rect()));
    const ColorScheme scheme = Theme::scheme(palette());
    QColor ink = ThemeColor::primary().resolve(scheme);
    QColor second = ThemeColor::muted().resolve(scheme);
    if (isChecked()) {
        const QPainterPath fill = ContinuousCorners::roundedRect(QRectF(rect()), 10);
        // The opacity covers the fill alone and goes back to 1 before the text, whose colours pass
        // through controlInk instead.
        painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
        painter.fillPath(fill, ThemeColor::electric().resolve(scheme));
        painter.setOpacity(1);
        ink = Qt::white;
        second = QColor(255, 255, 255, 200);
    }
    ink = Theme::controlInk(*this, ink);
    second = Theme::controlInk(*this, second);
    painter.setFont(font());
    const int line = fontMetrics().height();
    // The name starts at 6 + 84 + 4 = 94. These sums have to agree with cellHeight, or the text
    // would not fit the cell.
    QRect text(cellPadding, cellPadding + FolderIconGrid::artworkSide + cellLineGap,
               width() - 2 * cellPadding, line);
    painter.setPen(ink);
    painter.drawText(
        text, Qt::AlignHCenter | Qt::AlignVCenter,
        fontMetrics().elidedText(DisplayText::clipped(m_entry.name), Qt::ElideRight, text.width()));
    if (m_entry.creator) {
        text.translate(0, line + cellLineGap);
        painter.setPen(second);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                         fontMetrics().elidedText(*m_entry.creator, Qt::ElideRight, text.width()));
    }
}

FolderIconGrid::FolderIconGrid(FolderIconModel &model, FolderIconDelivery &delivery, FolderArtwork &artwork,
                               QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_delivery(delivery)
    , m_artworkSource(artwork)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // placeCells sizes the content itself, so the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    setAccessibleName(u"Folder icons"_s);
    // The window's own background shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_content);
    // Set after setWidget, which turns it on.
    m_content->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FolderIconGrid::placeCells);
    connect(&m_model, &FolderIconModel::changed, this, &FolderIconGrid::refresh);
    refresh();
}

int FolderIconGrid::columns() const
{
    // n columns need n - 1 gaps, so one gap is added to the width before dividing: 800 gives 812 /
    // 116 = 7 columns, 799 gives 6. At least 1, because placeCells divides by the result.
    return std::max(1, (viewport()->width() + spacing) / (columnWidth + spacing));
}

int FolderIconGrid::cellHeight(bool creator)
{
    const int line = QFontMetrics(cellCaptionFont()).height();
    return cellPadding + artworkSide + cellLineGap + line + (creator ? cellLineGap + line : 0) + cellPadding;
}

QList<FolderIconCell *> FolderIconGrid::cells() const
{
    // The hash has no order of its own, so the entries are walked and those without a cell
    // skipped.
    QList<FolderIconCell *> result;
    for (const FolderIconEntry &entry : m_entries) {
        if (FolderIconCell *cell = m_cells.value(entry.id)) {
            result.append(cell);
        }
    }
    return result;
}

void FolderIconGrid::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    for (FolderIconCell *cell : std::as_const(m_cells)) {
        cell->setReduceMotion(reduceMotion);
    }
}

void FolderIconGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeCells();
}

void FolderIconGrid::refresh()
{
    const QList<FolderIconEntry> entries = m_model.entries();
    // The model may signal a change that leaves the entries alone, such as a new selection; then
    // the layout is skipped and the loop below still updates the checked states.
    if (entries != m_entries) {
        m_entries = entries;
        placeCells();
    }
    const std::optional<FolderIconEntry> &selected = m_model.selected();
    for (FolderIconCell *cell : std::as_const(m_cells)) {
        cell->setChecked(selected && selected->id == cell->entry().id);
    }
}

void FolderIconGrid::placeCells()
{
    const int columnCount = columns();
    const int width = viewport()->width();
    // Width left over is shared among the columns: 850 in 7 columns gives (850 - 72) / 7 = 111.
    // The lower bound matters when the viewport is narrower than one column.
    const int cellWidth = std::max(columnWidth, (width - (columnCount - 1) * spacing) / columnCount);
    // Rounded up: 15 entries in 7 columns make 21 / 7 = 3 rows, and no entries make none.
    const int rows = int((m_entries.size() + columnCount - 1) / columnCount);
    // A row is as tall as its tallest cell: a row of icons without a creator is a line shorter.
    const int tall = cellHeight(true);
    const int low = cellHeight(false);
    QList<int> tops;
    QList<int> heights;
    tops.reserve(rows);
    heights.reserve(rows);
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        const auto first = m_entries.cbegin() + qsizetype(row) * columnCount;
        const auto last = m_entries.cbegin() + std::min(m_entries.size(), qsizetype(row + 1) * columnCount);
        const bool creator = std::any_of(
            first, last, [](const FolderIconEntry &entry) { return entry.creator.has_value(); });
        tops.append(next);
        heights.append(creator ? tall : low);
        next += heights.last() + spacing;
    }
    // The gap after the last row is taken off again; without rows that would be -12, hence the 0.
    // The resize comes before the scroll value is read, since shrinking the content can lower that
    // value.
    m_content->resize(width, std::max(0, next - spacing));
    // The rows in view, and one more on each side so a short scroll finds its cells ready.
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const auto rowAt
        = [&tops](int y) { return int(std::upper_bound(tops.cbegin(), tops.cend(), y) - tops.cbegin()) - 1; };
    // rowAt finds the last row that starts at or above y: with tops 0, 144 and 288, y = 150 gives
    // row 1. Without rows lastRow is -1, so the loop does not run and the old cells are dropped.
    const int firstRow = std::max(0, rowAt(top) - 1);
    const int lastRow = std::min(rows - 1, rowAt(bottom) + 1);
    QHash<QString, FolderIconCell *> kept;
    const std::optional<FolderIconEntry> &selected = m_model.selected();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const qsizetype index = qsizetype(row) * columnCount + column;
            if (index >= m_entries.size()) {
                break;
            }
            const FolderIconEntry &entry = m_entries.at(index);
            // Taken out of the old hash, so that what remains there after the loop is what is no
            // longer wanted.
            FolderIconCell *cell = m_cells.take(entry.id);
            // A cell keeps the entry it was built with, so an entry with the same id but other
            // contents needs a new cell.
            if (!cell || cell->entry() != entry) {
                delete cell;
                cell = new FolderIconCell(entry, m_delivery, m_artworkSource, m_content);
                cell->setReduceMotion(m_reduceMotion);
                connect(cell, &QAbstractButton::clicked, this, [this, cell] {
                    m_model.setSelected(cell->entry());
                    // A click on the selected cell keeps it selected.
                    cell->setChecked(true);
                });
            }
            cell->setChecked(selected && selected->id == entry.id);
            // A cell without a creator line is shorter, centred in its row; a cell is as wide as its
            // label, up to its column, centred in it.
            const int own = entry.creator ? tall : low;
            // In a column 111 wide, a cell 96 wide starts (111 - 96) / 2 = 7 from the column's
            // left edge.
            const int across = std::min(cellWidth, FolderIconCell::naturalWidth(entry));
            cell->setGeometry(column * (cellWidth + spacing) + (cellWidth - across) / 2,
                              tops.at(row) + (heights.at(row) - own) / 2, across, own);
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            kept.insert(entry.id, cell);
        }
    }
    // Cells scrolled far away go, and stop loading their artwork.
    for (FolderIconCell *cell : std::as_const(m_cells)) {
        // Deletion waits for the event loop, so the cell is hidden now to leave the view at once.
        cell->hide();
        cell->deleteLater();
    }
    m_cells = std::move(kept);
}
