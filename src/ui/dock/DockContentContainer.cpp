/*
 * Turns the spring's progress into the content's position, opacity and openness to clicks.
 * setRevealed gives the spring its target, each change it reports is stored, and apply puts it
 * into effect. New geometry goes through apply as well, so it shows without waiting for the
 * spring.
 */
#include "ui/dock/DockContentContainer.h"

#include "ui/dock/SpringDriver.h"

#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <cmath>

DockContentContainer::DockContentContainer(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_driver(new SpringDriver(this, this))
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    m_content->setParent(this);
    m_content->setGraphicsEffect(m_opacity);
    connect(m_driver, &SpringDriver::changed, this, [this](double value) {
        m_progress = value;
        apply();
    });
    apply();
}

double DockContentContainer::offset() const
{
    if (m_reduceMotion) {
        return 0;
    }
    // Qt's y grows downwards.
    const double away = (1 - m_progress) * m_travel;
    // With a travel of 80, progress 0.25 puts the content 60 pixels below or above its resting
    // place.
    return m_slidesDown ? away : -away;
}

QRect DockContentContainer::contentFrame() const
{
    return m_content->geometry();
}

QRect DockContentContainer::hitFrame() const
{
    return m_progress > 0.5 ? contentFrame() : QRect();
}

void DockContentContainer::configure(const QRect &restingFrame, double travel, bool slidesDown)
{
    m_restingFrame = restingFrame;
    m_travel = travel;
    m_slidesDown = slidesDown;
    if (m_content->size() != restingFrame.size()) {
        m_content->resize(restingFrame.size());
    }
    apply();
}

void DockContentContainer::setFades(bool fades)
{
    m_fades = fades;
    apply();
}

void DockContentContainer::setRevealed(bool revealed, bool animated, bool reduceMotion)
{
    // Stored first, so that a change reported during animate is already placed by the new setting.
    m_reduceMotion = reduceMotion;
    m_driver->animate(revealed ? 1 : 0, SpringPreset::reveal, animated, reduceMotion);
}

// Also runs when only geometry or fading changed, so progressChanged can repeat a value.
void DockContentContainer::apply()
{
    const double shift = offset();
    // Rounding a value that is not finite has no defined result, so the content then stays at
    // rest.
    const QPoint at
        = m_restingFrame.topLeft() + QPoint(0, std::isfinite(shift) ? int(std::lround(shift)) : 0);
    if (m_content->pos() != at) {
        m_content->move(at);
    }
    const double opacity = std::clamp(m_progress, 0.0, 1.0);
    // At full opacity the effect would only cost an offscreen pass per paint.
    m_opacity->setEnabled(m_fades && opacity < 1);
    m_opacity->setOpacity(opacity);
    // The same threshold as in hitFrame(); the two must change together.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, m_progress <= 0.5);
    Q_EMIT progressChanged(m_progress);
}
