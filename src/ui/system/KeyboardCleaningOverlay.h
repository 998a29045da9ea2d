#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class KeyboardCleaner;
class QLabel;
class QScreen;

// What covers one display while the keyboard is being cleaned: black, with the countdown and
// a button that ends the lock. It takes no keyboard focus and stays above every window.
class KeyboardCleaningOverlay : public QWidget
{
    Q_OBJECT

public:
    KeyboardCleaningOverlay(KeyboardCleaner &cleaner, QScreen *screen);

    QLabel *countdownLabel() const { return m_countdown; }

    // The countdown line for a number of seconds.
    static QString countdown(int seconds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void evaluate();

    KeyboardCleaner &m_cleaner;
    QLabel *m_countdown;
};

// Puts an overlay on every display when a lock starts and takes them all away when it ends.
class KeyboardCleaningOverlays : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardCleaningOverlays(KeyboardCleaner &cleaner, QObject *parent = nullptr);
    ~KeyboardCleaningOverlays() override;

    // The overlays now up, one per display in the system's order.
    QList<KeyboardCleaningOverlay *> overlays() const;

private:
    void evaluate();

    KeyboardCleaner &m_cleaner;
    QList<QPointer<KeyboardCleaningOverlay>> m_overlays;
};
