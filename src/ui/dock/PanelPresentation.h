#pragma once

#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QWidget>

class SpringDriver;
class PresentationCover;

// Makes a floating panel appear: as its spring runs from 0 to 1 the content grows from 92 % to
// full size about an anchor point and fades in. Panels close without it.
//
// While it grows, a cover over the content draws a picture of it, scaled and faded, on the
// window's background; once the spring rests the cover goes and the content shows as it is.
// The content itself is never drawn through a transform or an opacity, so its children, which
// repaint on their own, can neither show through the fade nor leave it half drawn.
class PanelPresentation : public QWidget
{
    Q_OBJECT

public:
    // Takes the content as its only child; it fills the presentation. Starts invisible, at 92 %.
    explicit PanelPresentation(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    double progress() const { return m_progress; }
    SpringDriver &driver() const { return *m_driver; }
    // What the content is drawn with now.
    QTransform transform() const;
    double opacity() const;
    // The content shows as it is: the appearance has ended.
    bool isSettled() const;
    // The picture of the content that grows in; null once the appearance has ended.
    QPixmap picture() const;

    // Starts the appearance from a point in the presentation's own coordinates.
    void present(const QPointF &anchor, bool reduceMotion);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QWidget *m_content;
    SpringDriver *m_driver;
    PresentationCover *m_cover;
    double m_progress = 0;
    QPointF m_anchor;
    bool m_reduceMotion = false;
};
