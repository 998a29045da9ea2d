#include "ui/diagnostics/OffscreenCapture.h"

#include "ui/theme/ThemeColor.h"

#include <QEventLoop>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

namespace {

// The largest picture a capture makes, in pixels on a side.
constexpr double largestSide = 16384;

} // namespace

QImage captureOffscreen(QWidget &view, double width, double height, double density, ColorScheme scheme,
                        std::chrono::milliseconds settle, bool background)
{
    const double pointsWide = std::ceil(width);
    const double pointsHigh = std::ceil(height);
    const double pixelsWide = std::ceil(width * density);
    const double pixelsHigh = std::ceil(height * density);
    if (!(density > 0 && pointsWide >= 1 && pointsHigh >= 1 && pixelsWide >= 1 && pixelsHigh >= 1
          && pixelsWide <= largestSide && pixelsHigh <= largestSide)) {
        return {};
    }

    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setPalette(Theme::palette(scheme));
    view.resize(int(pointsWide), int(pointsHigh));
    // Shown without a window on any screen, so that its layouts settle as they do in a window:
    // a scroll area then leaves its scroll bar room.
    view.show();
    view.ensurePolished();
    if (QLayout *layout = view.layout()) {
        layout->activate();
    }

    QEventLoop loop;
    QTimer::singleShot(settle, &loop, &QEventLoop::quit);
    loop.exec();

    QImage picture(int(pixelsWide), int(pixelsHigh), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return {};
    }
    picture.setDevicePixelRatio(density);
    picture.fill(Qt::transparent);
    const QWidget::RenderFlags flags
        = background ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::DrawChildren;
    QPainter painter(&picture);
    // Painters scale by a picture's density only from 1 up; below it the scale is set here.
    if (density < 1) {
        painter.scale(density, density);
    }
    // A view that cannot take the size (its minimum or maximum size) keeps the size it can take,
    // in the middle, as a frame of the picture's size with centre alignment holds it.
    const QPoint middle(int(std::floor((pointsWide - view.width()) / 2)),
                        int(std::floor((pointsHigh - view.height()) / 2)));
    view.render(&painter, middle, QRegion(), flags);
    painter.end();
    return picture;
}

std::unique_ptr<QWidget> centredAtItsOwnSize(std::unique_ptr<QWidget> view)
{
    auto frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_NoSystemBackground);
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view.release(), 0, Qt::AlignCenter);
    return frame;
}
