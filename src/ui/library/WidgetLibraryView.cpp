#include "ui/library/WidgetLibraryView.h"

#include "model/Catalog.h"
#include "store/AppStore.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

WidgetLibraryView::WidgetLibraryView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    auto *title = new QLabel(QStringLiteral("Widgets"), this);
    title->setFont(Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    m_search->setPlaceholderText(QStringLiteral("Search widgets"));
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *close = new QPushButton(QStringLiteral("Done"), this);
    for (const WidgetDefinition &definition : Catalog::items()) {
        auto *item = new QListWidgetItem(definition.name, m_list);
        item->setData(Qt::UserRole, definition.id);
    }
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_search);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_search, &QLineEdit::textChanged, this, &WidgetLibraryView::filter);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WidgetLibraryView::addSelected);
    connect(add, &QPushButton::clicked, this, &WidgetLibraryView::addSelected);
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
}

void WidgetLibraryView::filter(const QString &search)
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setHidden(!item->text().contains(search.trimmed(), Qt::CaseInsensitive));
    }
}

void WidgetLibraryView::addSelected()
{
    if (QListWidgetItem *item = m_list->currentItem()) {
        m_store.add(item->data(Qt::UserRole).toString());
    }
}

void WidgetLibraryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::canvas().resolve(Theme::scheme(palette())));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
