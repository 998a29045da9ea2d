#pragma once

#include <QWidget>

class QPushButton;
class WidgetPanel;

// Sending files to devices nearby: the button opens the desktop's sharing app, or says through the
// store's message that none is installed.
class NearbySharingSection : public QWidget
{
    Q_OBJECT

public:
    explicit NearbySharingSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }

private:
    QPushButton *m_open;
};
