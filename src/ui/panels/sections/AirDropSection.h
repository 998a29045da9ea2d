#pragma once

#include <QWidget>

class QPushButton;
class WidgetPanel;

// The AirDrop action. This desktop has no AirDrop sharing service, so the button says so through
// the store's message instead of opening anything.
class AirDropSection : public QWidget
{
    Q_OBJECT

public:
    explicit AirDropSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }

private:
    QPushButton *m_open;
};
