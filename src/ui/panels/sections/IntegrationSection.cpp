/*
 * Switches between two alternative views of a connected widget, with an extra form above them for
 * one kind. evaluate() runs at construction and on each panel change, and replaces the shown view
 * only when the choice between the two has changed.
 */
#include "ui/panels/sections/IntegrationSection.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/DubShortenerPanel.h"
#include "ui/panels/sections/ServiceDetailsSection.h"
#include "ui/windows/ZoomMeetingPanel.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

IntegrationSection::IntegrationSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (m_panel.widget().kind == "dubShortener"_L1) {
        m_dub = new DubShortenerPanel(m_panel.widget(), m_panel.store(), this);
        layout->addWidget(m_dub);
    }
    connect(&m_panel, &WidgetPanel::changed, this, &IntegrationSection::evaluate);
    evaluate();
}

bool IntegrationSection::showsZoomControls(const DockWidget &widget)
{
    return widget.kind == "zoomMeeting"_L1 && widget.options.value(WidgetOption::endpoint).isEmpty();
}

void IntegrationSection::evaluate()
{
    if (m_dub) {
        m_dub->setWidget(m_panel.widget());
    }
    const bool zoom = showsZoomControls(m_panel.widget());
    // Keeps the current view, and whatever state it holds, while the choice stands. The m_shown
    // test lets the first call through, since m_zoom starts out false and would already match a
    // service details view.
    if (m_shown && zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    if (m_shown) {
        // deleteLater() waits for the event loop, so the old view is hidden first to free its
        // place in the layout.
        m_shown->hide();
        m_shown->deleteLater();
    }
    if (zoom) {
        m_shown = new ZoomMeetingPanel(m_panel.store().zoom(), this);
    } else {
        m_shown = new ServiceDetailsSection(m_panel, this);
    }
    layout()->addWidget(m_shown);
}
