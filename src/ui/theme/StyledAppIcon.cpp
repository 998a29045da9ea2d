/*
 * Keeps an icon with the style and scheme it is shown in, and paints it fitted into a frame.
 * update only records what changed; the grey copy is made by the first paint that needs it.
 */
#include "ui/theme/StyledAppIcon.h"

#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int largestSide = 4096;
constexpr qint64 largestArea = 2048 * 2048;

} // namespace

StyledAppIcon::StyledAppIcon(QImage image, QString mode)
{
    // An "auto" icon counts as light until a later update brings the surrounding scheme.
    update(image, mode, ColorScheme::light);
}

void StyledAppIcon::update(const QImage &image, const QString &mode, ColorScheme scheme)
{
    const bool monochrome = mode == "monochrome"_L1;
    const ColorScheme target = appearance(mode, scheme);
    if (image.cacheKey() == m_image.cacheKey() && monochrome == m_monochrome && target == m_appearance) {
        return;
    }
    // Only a new picture drops the grey copy, so switching the style back and forth reuses it.
    if (image.cacheKey() != m_image.cacheKey()) {
        m_grayImage.reset();
    }
    m_image = image;
    m_monochrome = monochrome;
    m_appearance = target;
}

void StyledAppIcon::paint(QPainter &painter, const QRectF &frame)
{
    if (m_image.isNull() || frame.isEmpty()) {
        return;
    }
    const QSizeF imageSize = m_image.deviceIndependentSize();
    const double width = std::max(imageSize.width(), 1.0);
    const double height = std::max(imageSize.height(), 1.0);
    // The smaller ratio keeps the whole icon inside: 64 × 32 in a 48 × 48 frame gives 0.75, hence
    // 48 × 24.
    const double scale = std::min(frame.width() / width, frame.height() / height);
    QRectF target(0, 0, imageSize.width() * scale, imageSize.height() * scale);
    target.moveCenter(frame.center());

    // A picture grayscale refuses leaves this empty, so it is drawn in its own colours.
    if (m_monochrome && !m_grayImage) {
        m_grayImage = grayscale(m_image);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_monochrome && m_grayImage ? *m_grayImage : m_image);
    painter.restore();
}

ColorScheme StyledAppIcon::appearance(const QString &mode, ColorScheme scheme)
{
    if (mode == "dark"_L1) {
        return ColorScheme::dark;
    }
    if (mode == "auto"_L1) {
        return scheme;
    }
    return ColorScheme::light;
}

std::optional<QImage> StyledAppIcon::grayscale(const QImage &image)
{
    // The area is limited as well as the sides: 4096 × 1024 just passes, 4096 × 4096 does not.
    if (image.isNull() || image.width() > largestSide || image.height() > largestSide
        || qint64(image.width()) * image.height() > largestArea) {
        return std::nullopt;
    }
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull()) {
        return std::nullopt;
    }
    Theme::makeGrey(copy);
    return copy;
}
