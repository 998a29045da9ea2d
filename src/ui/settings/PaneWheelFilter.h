#pragma once

#include <QObject>

class QScrollArea;

// Turning the wheel over a settings page scrolls the page, even when a slider or a choice comes
// under the pointer on the way: those controls change by dragging, clicking or the keyboard, so
// a scroll never moves a setting by accident. Installed on the application while the page shows.
class PaneWheelFilter : public QObject
{
    Q_OBJECT

public:
    explicit PaneWheelFilter(QScrollArea &pane);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea &m_pane;
};
