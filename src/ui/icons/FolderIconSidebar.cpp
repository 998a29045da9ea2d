/*
 * Lists the icon categories and, at the foot, the folders already changed. The rows are built once
 * in the constructor from the model's catalog; a click sets the model's category, and refresh then
 * checks the rows against the model. The model's change signal runs the same refresh, which also
 * passes the changed folders to the list through showChanged. Reset requests from that list go
 * back to the model, so the sidebar keeps no choice or record of its own.
 */
#include "ui/icons/FolderIconSidebar.h"

#include "model/common/CountText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/FolderIconModel.h"
#include "ui/icons/FolderChangedList.h"
#include "ui/theme/DividerLine.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowSymbolWidth = 18;
// Between the sidebar's items, its changed-folders section included.
constexpr int rowGap = 4;

QLabel *sidebarLabel(Theme::TextSize size, Theme::TextWeight weight, QWidget *parent)
{
    // Plain text, so that markup characters in a label show as they are instead of being
    // interpreted.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::textFont(size, weight, Theme::TextFace::standard));
    return label;
}

} // namespace

FolderIconSidebarRow::FolderIconSidebarRow(QString name, QString symbol, std::optional<QString> category,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_category(std::move(category))
{
    setText(name);
    setAccessibleName(name);
    setCheckable(true);
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize FolderIconSidebarRow::sizeHint() const
{
    // 24 is the sidebar's left and right layout margins of 12, so a row asks for 210 - 24 = 186.
    // The height adds 6 above and 6 below the text.
    return { FolderIconSidebar::width - 24, fontMetrics().height() + 12 };
}

void FolderIconSidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    QColor ink = ThemeColor::primary().resolve(scheme);
    if (isChecked()) {
        const QPainterPath fill = ContinuousCorners::roundedRect(QRectF(rect()), 6);
        painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
        painter.fillPath(fill, ThemeColor::electric().resolve(scheme));
        // Full opacity again before the symbol and name, whose colour goes through controlInk
        // below.
        painter.setOpacity(1);
        ink = Qt::white;
    }
    ink = Theme::controlInk(*this, ink);
    // The symbol at the name's 13-point size, centred in its frame.
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    // The symbol is centred in a column 18 wide that starts at 8: a side of 14 would put it at 8 +
    // 2 = 10. The fixed column keeps the names aligned whatever the symbol.
    const QRectF symbolBox(8 + (rowSymbolWidth - side) / 2, (height() - side) / 2, side, side);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, ink);
    painter.setFont(font());
    painter.setPen(ink);
    // The name starts at 8 + 18 + 12 = 38 and stops 8 short of the right edge, where a longer one
    // is elided.
    const QRect textBox = rect().adjusted(8 + rowSymbolWidth + 12, 0, -8, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

FolderIconSidebar::FolderIconSidebar(FolderIconModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_changed(new QWidget(this))
    , m_caption(sidebarLabel(Theme::TextSize::micro, Theme::TextWeight::regular, m_changed))
    , m_list(new FolderChangedList(changedHeight, m_changed))
{
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->setSpacing(rowGap);
    auto *title = sidebarLabel(Theme::TextSize::heading, Theme::TextWeight::bold, this);
    title->setText(u"Folder Icons"_s);
    layout->addSpacing(12);
    layout->addWidget(title);
    layout->addSpacing(8);

    // No category stands for the whole library, so this row carries an empty optional.
    m_rows.append(new FolderIconSidebarRow(u"All"_s, u"square.grid.2x2"_s, std::nullopt, this));
    // Without a catalog "All" is the single row. refresh does not add rows, so a catalog that
    // arrives after construction would not appear here.
    if (const auto &catalog = m_model.catalog()) {
        for (const FolderIconCategory &category : catalog->categories) {
            m_rows.append(new FolderIconSidebarRow(category.name, category.symbol, category.id, this));
        }
    }
    for (FolderIconSidebarRow *row : std::as_const(m_rows)) {
        layout->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            m_model.setCategory(row->category());
            // A click on the chosen row keeps it chosen.
            refresh();
        });
    }
    // Takes up the spare height and so holds the changed section at the bottom.
    layout->addStretch();

    auto *changed = new QVBoxLayout(m_changed);
    changed->setContentsMargins(0, 0, 0, 0);
    changed->setSpacing(0);
    changed->addSpacing(6);
    changed->addWidget(new DividerLine(Qt::Horizontal, m_changed));
    // The divider's own margin, then the gap the sidebar keeps between all its items.
    changed->addSpacing(6 + rowGap);
    changed->addWidget(m_caption);
    changed->addSpacing(rowGap);
    changed->addWidget(m_list);
    // As high as its rows; the space above it stays with the stretch.
    m_changed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_changed);

    connect(m_list, &FolderChangedList::resetRequested, this,
            [this](const CustomizedFolder &record) { m_model.reset(record); });
    connect(&m_model, &FolderIconModel::changed, this, &FolderIconSidebar::refresh);
    refresh();
}

void FolderIconSidebar::refresh()
{
    for (FolderIconSidebarRow *row : std::as_const(m_rows)) {
        // Two empty optionals compare equal, so "All" is checked when the model has no category.
        // Setting this also undoes the toggle that a checkable button makes on a click.
        row->setChecked(row->category() == m_model.category());
    }
    showChanged();
}

void FolderIconSidebar::showChanged()
{
    const QList<CustomizedFolder> &records = m_model.customized();
    // The whole section goes when nothing has been changed, its divider and caption included.
    m_changed->setVisible(!records.isEmpty());
    m_caption->setText(CountText::of(records.size(), u"folder"_s, u"folders"_s) + u" changed"_s);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, ThemeColor::muted().resolve(Theme::scheme(palette())));
    m_caption->setPalette(captionPalette);
    // The full set of records is handed over each time, so the list needs no separate notice of
    // additions or removals.
    m_list->folders().setValues(records);
}

void FolderIconSidebar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // showChanged sets the palette of the caption, not of the sidebar, so it does not lead back
    // into this branch.
    if (event->type() == QEvent::PaletteChange) {
        // The caption is coloured for a scheme: coloured again for the new one.
        showChanged();
    }
}

void FolderIconSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::settingsSidebar().resolve(Theme::scheme(palette())));
}
