#pragma once

#include <QRect>
#include <QWidget>

class QGraphicsOpacityEffect;
class SpringDriver;

// Holds a dock's content and slides and fades it with the dock's spring: at progress 0 the
// content sits one travel beyond its resting place, transparent; at 1 it rests, opaque. Only the
// content's position and opacity change per frame, never its size.
class DockContentContainer : public QWidget
{
    Q_OBJECT

public:
    // Takes the content as its only child.
    explicit DockContentContainer(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    double progress() const { return m_progress; }
    SpringDriver &driver() const { return *m_driver; }
    // The content's place when fully shown, in the container's coordinates.
    QRect restingFrame() const { return m_restingFrame; }
    // Where the content is now.
    QRect contentFrame() const;
    // Where clicks reach the content: nowhere while it is half hidden or less.
    QRect hitFrame() const;

    // The geometry of the layout pass. slidesDown: the content hides downwards.
    void configure(const QRect &restingFrame, double travel, bool slidesDown);
    // Without a compositor a window cannot be see-through, so the content only slides.
    void setFades(bool fades);
    // Shows (true) or hides the content, with the dock's spring or at once.
    void setRevealed(bool revealed, bool animated, bool reduceMotion);

Q_SIGNALS:
    // After every change of progress has been drawn.
    void progressChanged(double progress);

private:
    void apply();
    double offset() const;

    QWidget *m_content;
    SpringDriver *m_driver;
    QGraphicsOpacityEffect *m_opacity;
    QRect m_restingFrame;
    double m_travel = 0;
    bool m_slidesDown = true;
    bool m_reduceMotion = false;
    bool m_fades = true;
    double m_progress = 0;
};
