#pragma once

#include "platform/ColorSchemePreference.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// An application's icon drawn in the app icon style the user chose: as it is, or as a grey copy
// for "monochrome". Callers give it a square frame; the icon is fitted in whole and centred.
// The grey copy is made once per icon and kept until the icon changes.
class StyledAppIcon
{
public:
    StyledAppIcon(QImage image, QString mode);

    // Takes the icon, style and scheme of the latest evaluation; does nothing when none changed.
    void update(const QImage &image, const QString &mode, ColorScheme scheme);
    void paint(QPainter &painter, const QRectF &frame);

    bool isMonochrome() const { return m_monochrome; }
    ColorScheme appearance() const { return m_appearance; }

    // The scheme an icon is drawn under: dark for "dark", the surrounding scheme for "auto",
    // light for every other style ("monochrome" and "default" included).
    static ColorScheme appearance(const QString &mode, ColorScheme scheme);

    // The grey copy of a picture: red, green and blue of each pixel become
    // (54 red + 183 green + 19 blue + 128) / 256, alpha stays. Nothing for an empty picture or
    // one over 4096 pixels on a side or 2048 × 2048 pixels in all.
    static std::optional<QImage> grayscale(const QImage &image);

private:
    QImage m_image;
    std::optional<QImage> m_grayImage;
    bool m_monochrome = false;
    ColorScheme m_appearance = ColorScheme::light;
};
