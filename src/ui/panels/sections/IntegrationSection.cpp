#include "ui/panels/sections/IntegrationSection.h"

#include "model/WidgetOption.h"
#include "services/connection/OAuthProvider.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/KindSection.h"
#include "ui/panels/sections/OAuthConnectView.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/panels/sections/ZoomStandIn.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

IntegrationSection::IntegrationSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    connect(&m_panel, &WidgetPanel::changed, this, &IntegrationSection::evaluate);
    evaluate();
}

bool IntegrationSection::showsZoomControls(const DockWidget &widget)
{
    return widget.kind == "zoomMeeting"_L1 && widget.options.value(WidgetOption::endpoint).isEmpty();
}

void IntegrationSection::evaluate()
{
    const DockWidget widget = m_panel.widget();
    const bool zoom = showsZoomControls(widget);
    if (m_shown && zoom == m_zoom) {
        if (m_details) {
            m_details->setValue(m_panel.store().remote().value(widget.id));
        }
        return;
    }
    m_zoom = zoom;
    if (m_shown) {
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_details = nullptr;
    if (zoom) {
        m_shown = new ZoomStandIn(m_panel, this);
    } else {
        m_shown = new QWidget(this);
        auto *parts = new QVBoxLayout(m_shown);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(14);
        parts->addWidget(new KindSection(m_panel, m_shown));
        if (const std::optional<OAuthProvider> provider = OAuthProviders::match(widget.kind)) {
            parts->addWidget(new OAuthConnectView(m_panel.store(), widget, *provider, m_shown));
        }
        m_details = new ServiceDetailsView(m_shown);
        m_details->setValue(m_panel.store().remote().value(widget.id));
        parts->addWidget(m_details);
    }
    layout()->addWidget(m_shown);
}
