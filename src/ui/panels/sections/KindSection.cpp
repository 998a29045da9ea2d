/*
 * Shows a live tile of the widget with two captions from the catalog. The constructor creates the
 * parts, and evaluate() refreshes all three on each panel change.
 */
#include "ui/panels/sections/KindSection.h"

#include "model/catalog/Catalog.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QLabel>
#include <QVBoxLayout>

KindSection::KindSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_tile = new WidgetTile(m_panel.widget(), m_panel.store(), this);
    // Only the height is fixed; the width is left to the layout.
    m_tile->setFixedHeight(tileHeight);
    layout->addWidget(m_tile);
    m_name = textLabel(QString(), Theme::TextSize::title, Theme::TextWeight::semibold,
                       Theme::TextFace::standard, this);
    m_name->setWordWrap(true);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    m_category = mutedLabel(QString(), this);
    layout->addWidget(m_category, 0, Qt::AlignHCenter);

    connect(&m_panel, &WidgetPanel::changed, this, &KindSection::evaluate);
    evaluate();
}

void KindSection::evaluate()
{
    m_tile->setWidget(m_panel.widget());
    // The captions are looked up by the widget's kind on every call, while the tile takes the
    // whole widget, so changes to its options reach the tile alone.
    const WidgetDefinition definition = Catalog::find(m_panel.widget().kind);
    m_name->setText(definition.name);
    m_category->setText(definition.category);
}
