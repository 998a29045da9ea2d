#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <utility>

// Counts, for its life, the paints of the application's widgets that `counted` picks, so that a
// run knows when a frame has been drawn.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(std::function<bool(const QWidget &)> counted)
        : m_counted(std::move(counted))
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    // Lets the pending work run until a picked widget has been painted, 5 s at most; the time
    // since `timer` started, in seconds.
    double untilPainted(const QElapsedTimer &timer)
    {
        m_paints = 0;
        while (m_paints == 0 && timer.elapsed() < 5000) {
            QApplication::processEvents();
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && m_counted(*static_cast<QWidget *>(watched))) {
            ++m_paints;
        }
        return false;
    }

private:
    std::function<bool(const QWidget &)> m_counted;
    int m_paints = 0;
};
