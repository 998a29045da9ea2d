#pragma once

#include "model/dock/PressMotion.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QPainter;
class QRectF;
class QWidget;

// The pressed look of the buttons a view draws itself: each, named by a key of the view's
// choosing, shrinks while pressed and springs back on release (PressMotion), the view repainted
// at its display's frame rate while any of them moves.
class PressFeedback : public QObject
{
    Q_OBJECT

public:
    // `view` is repainted while a button moves; held weakly.
    explicit PressFeedback(QWidget *view);

    // Reduced motion changes how a button comes back up, not how far it goes down.
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    bool reduceMotion() const { return m_reduceMotion; }

    // The button was pressed or let go; animated while the view is on screen.
    void press(const QString &key, bool pressed);
    double scale(const QString &key) const;
    bool isMoving() const { return m_frames.isActive(); }
    // Scales the painter about the centre of the button's rectangle by the button's scale.
    void apply(QPainter &painter, const QString &key, const QRectF &rect) const;

Q_SIGNALS:
    // A button's scale changed; the view is repainted already.
    void changed();

private:
    void frame();

    QPointer<QWidget> m_view;
    QHash<QString, PressMotion> m_motions;
    QTimer m_frames;
    QElapsedTimer m_clock;
    qint64 m_lastFrame = 0;
    bool m_reduceMotion = false;
};
