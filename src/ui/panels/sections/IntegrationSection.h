#pragma once

#include <QWidget>

class ServiceDetailsView;
class WidgetPanel;
struct DockWidget;

// A connected widget's panel: the Zoom meeting controls for a Zoom widget without an address of
// its own; else the widget's tile, the browser sign-in form for a widget that signs in with
// OAuth, and the service details of its value.
class IntegrationSection : public QWidget
{
    Q_OBJECT

public:
    explicit IntegrationSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // Whether the widget shows the Zoom meeting controls rather than the service details.
    static bool showsZoomControls(const DockWidget &widget);
    bool zoomControls() const { return m_zoom; }
    // None while the Zoom controls show.
    ServiceDetailsView *details() const { return m_details; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    QWidget *m_shown = nullptr;
    ServiceDetailsView *m_details = nullptr;
    bool m_zoom = false;
};
