/*
 * Lays out a line of text above a button whose click goes straight to the store. Nothing shown
 * here depends on the widget's options, so the section doesn't listen for the panel's changes.
 */
#include "ui/panels/sections/AirDropSection.h"

#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AirDropSection::AirDropSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *line
        = new QLabel(u"Share files with nearby Apple devices using the native AirDrop window."_s, this);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    layout->addWidget(line);
    m_open = new QPushButton(u"Open AirDrop"_s, this);
    layout->addWidget(m_open, 0, Qt::AlignLeft);
    AppStore *store = &panel.store();
    // With the section as context, the connection ends when the section is destroyed.
    connect(m_open, &QPushButton::clicked, this, [store] { store->sendViaAirDrop({}); });
}
