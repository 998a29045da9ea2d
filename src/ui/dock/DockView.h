#pragma once

#include <QString>
#include <QWidget>

class AppStore;

// The dock's row as it stands for now: its surface, one plain tile per widget the display shows,
// with its title, and the running apps. Laid out at its unscaled size and drawn at the dock's
// scale.
class DockView : public QWidget
{
    Q_OBJECT

public:
    DockView(AppStore &store, const QString &display, double scale, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    AppStore &m_store;
    QString m_display;
    double m_scale;
};
