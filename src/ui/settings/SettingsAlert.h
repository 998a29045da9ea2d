#pragma once

#include <QObject>
#include <QPointer>

class AppStore;
class QMessageBox;
class QWidget;

// The settings window's one alert, "Halvorn" with a single "OK": it shows the store's error
// message whenever one is set (an empty message too) while the window is on screen, and one set
// while it is hidden as soon as it shows. Dismissing it in any way clears the message, so each
// message shows once. It opens without a nested event loop and is modal to its window only, and
// stays above that window: it opens once the window is on screen, and comes back to the front
// whenever the window does.
class SettingsAlert : public QObject
{
    Q_OBJECT

public:
    SettingsAlert(AppStore &store, QWidget &host);

    // Shows, updates or closes the alert after the store's error; called on every change of it
    // and when the host comes on screen.
    void update();

    // The open alert, or none.
    QMessageBox *box() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the alert over its window, or waits until the window is on screen.
    void present();

    AppStore &m_store;
    QWidget &m_host;
    QPointer<QMessageBox> m_box;
};
