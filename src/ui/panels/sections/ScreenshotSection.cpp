/*
 * Shows a notice and one button whose click runs capture. That asks the panel to close and then
 * tells the store to take the screenshot, in this order.
 */
#include "ui/panels/sections/ScreenshotSection.h"

#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ScreenshotSection::ScreenshotSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    QLabel *notice = mutedLabel(u"Select an area or window. The image stays on this computer."_s, this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    m_capture = new ProminentButton(u"Capture Screenshot…"_s, this);
    layout->addWidget(m_capture, 0, Qt::AlignLeft);
    connect(m_capture, &QPushButton::clicked, this, &ScreenshotSection::capture);
}

void ScreenshotSection::capture()
{
    // The store is held first: closing the panel may take this section with it.
    AppStore &store = m_panel.store();
    // From here on no member may be used, m_panel included; the local reference is all that the
    // next line needs.
    Q_EMIT m_panel.closeRequested();
    store.screenshot();
}
