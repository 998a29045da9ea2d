#pragma once

#include <QWidget>

class DubShortenerPanel;
class WidgetPanel;
struct DockWidget;

// A connected widget's panel: the Zoom meeting controls for a Zoom widget without an address of
// its own, else the service details of the widget.
class IntegrationSection : public QWidget
{
    Q_OBJECT

public:
    explicit IntegrationSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // Whether the widget shows the Zoom meeting controls rather than the service details.
    static bool showsZoomControls(const DockWidget &widget);
    bool zoomControls() const { return m_zoom; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    // A Dub short-link widget's form, first above its details.
    DubShortenerPanel *m_dub = nullptr;
    QWidget *m_shown = nullptr;
    bool m_zoom = false;
};
