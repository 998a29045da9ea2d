#include "ui/dock/PanelPresentation.h"

#include "ui/dock/SpringDriver.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr double smallest = 0.92;
constexpr int layoutRounds = 4;

} // namespace

// Lies over the content while the panel grows in: paints the window's background, then a
// picture of the content through the presentation's transform and opacity. Clicks go through
// to the content below.
class PresentationCover : public QWidget
{
public:
    explicit PresentationCover(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Every pixel is painted here, the content's included.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void set(const QTransform &transform, double opacity)
    {
        m_transform = transform;
        m_opacity = opacity;
        update();
    }

    bool hasPicture() const { return !m_picture.isNull(); }
    const QPixmap &picture() const { return m_picture; }
    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        update();
    }
    void dropPicture() { m_picture = QPixmap(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // What the window shows where the content is not yet: its background, or nothing on a
        // window that is see-through itself.
        const QWidget *window = this->window();
        const QColor background = window->testAttribute(Qt::WA_TranslucentBackground)
            ? QColor(Qt::transparent)
            : window->palette().color(window->backgroundRole());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), background);
        if (m_picture.isNull()) {
            return;
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_opacity);
        painter.setTransform(m_transform, true);
        painter.drawPixmap(QPointF(0, 0), m_picture);
    }

private:
    QTransform m_transform;
    double m_opacity = 0;
    QPixmap m_picture;
};

PanelPresentation::PanelPresentation(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_driver(new SpringDriver(this, this))
    , m_cover(new PresentationCover(this))
{
    m_content->setParent(this);
    m_content->setGeometry(rect());
    m_cover->setGeometry(rect());
    m_cover->raise();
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

QPixmap PanelPresentation::picture() const
{
    return m_cover->picture();
}

bool PanelPresentation::isSettled() const
{
    return transform().isIdentity() && opacity() >= 1;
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
    m_cover->setGeometry(rect());
    // The picture shows the content at its old size.
    m_cover->dropPicture();
    apply();
}

void PanelPresentation::apply()
{
    if (isSettled()) {
        m_cover->hide();
        m_cover->dropPicture();
        return;
    }
    // The picture is taken once the content is on screen and laid out at rest at its size: on the
    // first frame and after each resize. Every layout waiting to be done is done first: a scroll
    // area, for one, decides on its scroll bar only when its own request is handled, which the
    // request of the content it scrolls posts, and a picture taken before that would grow in with
    // a scroll bar the panel does not have. Nested layouts post their requests in turn: a few
    // rounds leave none.
    if (!m_cover->hasPicture() && isVisible()) {
        for (int round = 0; round < layoutRounds; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (QLayout *layout = m_content->layout()) {
                layout->activate();
            }
        }
        // Settling may have resized the presentation, which took its picture then.
        if (!m_cover->hasPicture()) {
            m_cover->setPicture(m_content->grab());
        }
    }
    m_cover->set(transform(), opacity());
    m_cover->show();
}
