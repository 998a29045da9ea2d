#include "ui/dock/PanelPresentation.h"

#include "ui/dock/SpringDriver.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <algorithm>

namespace {

constexpr double smallest = 0.92;

} // namespace

// Draws the content through a transform and an opacity, so a frame changes neither the
// content's size nor its layout.
class PresentationEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(const QTransform &transform, double opacity)
    {
        m_transform = transform;
        m_opacity = opacity;
        // At rest the content is drawn as it is.
        setEnabled(!transform.isIdentity() || opacity < 1);
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setTransform(m_transform, true);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QTransform m_transform;
    double m_opacity = 1;
};

PanelPresentation::PanelPresentation(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_driver(new SpringDriver(this, this))
    , m_effect(new PresentationEffect(this))
{
    m_content->setParent(this);
    m_content->setGeometry(rect());
    m_content->setGraphicsEffect(m_effect);
    connect(m_driver, &SpringDriver::changed, this, [this](double value) {
        m_progress = value;
        apply();
    });
    apply();
}

QTransform PanelPresentation::transform() const
{
    if (m_reduceMotion) {
        return {};
    }
    const double scale = smallest + (1 - smallest) * m_progress;
    // Moved so the anchor sits at the origin, scaled, and moved back: the anchor stays put.
    return QTransform::fromTranslate(-m_anchor.x(), -m_anchor.y()) * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(m_anchor.x(), m_anchor.y());
}

double PanelPresentation::opacity() const
{
    return std::clamp(m_progress, 0.0, 1.0);
}

void PanelPresentation::present(const QPointF &anchor, bool reduceMotion)
{
    m_anchor = anchor;
    m_reduceMotion = reduceMotion;
    apply();
    m_driver->animate(1, SpringPreset::panel, true, reduceMotion);
}

void PanelPresentation::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content->geometry() != rect()) {
        m_content->setGeometry(rect());
    }
    apply();
}

void PanelPresentation::apply()
{
    m_effect->set(transform(), opacity());
}
