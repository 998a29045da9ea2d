/*
 * Paints the preview's current picture, or a red play symbol while there is none, and counts as a
 * viewer of the preview while shown. It keeps no picture: a change signal schedules a repaint,
 * which fetches the picture then. The show event, hide event and destructor share m_viewing, so
 * addViewer() and removeViewer() stay paired.
 */
#include "ui/media/BrowserVideoImage.h"

#include "platform/painting/ContinuousCorners.h"
#include "services/media/BrowserVideoPreview.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

BrowserVideoImage::BrowserVideoImage(BrowserVideoPreview &preview, QWidget *parent)
    : QWidget(parent)
    , m_preview(preview)
{
    connect(&m_preview, &BrowserVideoPreview::changed, this, [this] {
        updateDescription();
        update();
    });
    updateDescription();
}

BrowserVideoImage::~BrowserVideoImage()
{
    // When QWidget's own destructor hides the widget, the hideEvent() here no longer runs, so a
    // viewer still counted is taken off now.
    if (m_viewing) {
        m_preview.removeViewer();
    }
}

// Fits the whole picture in, centred: 1600 by 800 in an area of 400 by 150 becomes 300 by 150,
// with 50 free on either side. False means nothing was drawn.
bool BrowserVideoImage::paintPicture(QPainter &painter, const QRectF &area, const QImage &picture)
{
    if (picture.isNull() || area.isEmpty()) {
        return false;
    }
    QRectF target(QPointF(), QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    const QPainterPath clip = ContinuousCorners::roundedRect(target, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.drawImage(target, picture);
    painter.restore();
    return true;
}

QString BrowserVideoImage::description()
{
    return u"Live video preview"_s;
}

void BrowserVideoImage::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QRectF area = rect();
    if (paintPicture(painter, area, m_preview.image())) {
        return;
    }
    const double side = SymbolCatalog::side(26);
    QRectF sign(0, 0, side, side);
    sign.moveCenter(area.center());
    SymbolCatalog::shared().draw(painter, sign, u"play.rectangle.fill"_s,
                                 ThemeColor::hue(ThemeColor::Hue::red).resolve(SectionKit::scheme(*this)));
}

void BrowserVideoImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system can send a further show event when a window is restored; the flag keeps it
    // from counting twice.
    if (!m_viewing) {
        m_viewing = true;
        m_preview.addViewer();
    }
}

void BrowserVideoImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_viewing) {
        m_viewing = false;
        m_preview.removeViewer();
    }
}

void BrowserVideoImage::updateDescription()
{
    setAccessibleName(m_preview.image().isNull() ? QString() : description());
}
