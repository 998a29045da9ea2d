#pragma once

#include <QWidget>

class QPushButton;
class WidgetPanel;

// The screenshot action: the panel closes first so it is not in the picture, then the desktop's
// interactive capture starts.
class ScreenshotSection : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenshotSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *captureButton() const { return m_capture; }
    void capture();

private:
    WidgetPanel &m_panel;
    QPushButton *m_capture;
};
