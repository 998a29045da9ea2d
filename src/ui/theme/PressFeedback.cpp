/*
 * Keeps one motion for each key and steps them all from a single timer, which stops at the first
 * frame that finds none moving. A press starts a motion, frame advances it by the time really
 * elapsed, and apply puts its current scale on a painter.
 */
#include "ui/theme/PressFeedback.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

PressFeedback::PressFeedback(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &PressFeedback::frame);
    m_clock.start();
}

void PressFeedback::press(const QString &key, bool pressed)
{
    PressMotion &motion = m_motions[key];
    motion.press(pressed, m_reduceMotion, m_view && m_view->isVisible());
    // A running timer and m_lastFrame are left alone, so a second press takes no time from motions
    // under way.
    if (motion.isMoving() && !m_frames.isActive()) {
        const QScreen *screen = m_view ? m_view->screen() : nullptr;
        const double rate = screen ? screen->refreshRate() : 0;
        // At 144 Hz this is 6.94 ms, started as 7; without a usable rate, 60 Hz gives 17.
        const double interval = rate >= 1 && std::isfinite(rate) ? 1000 / rate : 1000.0 / 60;
        m_lastFrame = m_clock.elapsed();
        m_frames.start(std::max(1, int(std::lround(interval))));
    }
    if (m_view) {
        m_view->update();
    }
    Q_EMIT changed();
}

double PressFeedback::scale(const QString &key) const
{
    const auto found = m_motions.constFind(key);
    return found == m_motions.cend() ? 1.0 : found->scale();
}

void PressFeedback::apply(QPainter &painter, const QString &key, const QRectF &rect) const
{
    const double factor = scale(key);
    if (factor == 1) {
        return;
    }
    // Scaling about the centre keeps it in place. The painter keeps the transform on return, so
    // restoring it is up to the caller.
    const QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

void PressFeedback::frame()
{
    const qint64 now = m_clock.elapsed();
    const double dt = double(now - m_lastFrame) / 1000;
    m_lastFrame = now;
    bool moving = false;
    for (auto it = m_motions.begin(); it != m_motions.end();) {
        // The step stands first because || would skip it once another motion had moved.
        moving = it->step(dt) || moving;
        // A button at rest needs no entry: one not found stands at full size.
        if (!it->isMoving() && it->scale() == 1) {
            it = m_motions.erase(it);
        } else {
            ++it;
        }
    }
    if (!moving) {
        m_frames.stop();
    }
    if (m_view) {
        m_view->update();
    }
    Q_EMIT changed();
}
