/*
 * Lays out a short explanation and a button whose click is passed on to the store.
 */
#include "ui/panels/sections/NearbySharingSection.h"

#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NearbySharingSection::NearbySharingSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    auto *line
        = new QLabel(u"Send files to phones and computers nearby with the desktop's sharing app."_s, this);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    layout->addWidget(line);
    m_open = new QPushButton(u"Open Nearby Sharing"_s, this);
    layout->addWidget(m_open, 0, Qt::AlignLeft);
    // The panel is not kept as a member, so the lambda captures the store's address instead; the
    // store must outlive this section, whose destruction ends the connection.
    AppStore *store = &panel.store();
    connect(m_open, &QPushButton::clicked, this, [store] { store->sendViaAirDrop({}); });
}
