#pragma once

#include "ui/theme/Theme.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// One text style of the type scale: a size step, a weight and a face, set with the letter
// spacing of its size, or one of the desktop's named styles in place of the step, its digits
// optionally each in the room of the widest (as TabularLabel).
// Text is always drawn as plain text, never interpreted as markup, and only a display length of
// it is ever laid out (DisplayText).
struct TextStyle
{
    Theme::TextSize size = Theme::TextSize::body;
    Theme::TextWeight weight = Theme::TextWeight::regular;
    Theme::TextFace face = Theme::TextFace::standard;
    bool evenDigits = false;
    // When set, the named style's size without letter spacing stands for the step.
    std::optional<Theme::NamedStyle> named = std::nullopt;

    // The named style at its own weight, or at the one given.
    static TextStyle of(Theme::NamedStyle style, Theme::TextFace face = Theme::TextFace::standard);
    static TextStyle of(Theme::NamedStyle style, Theme::TextWeight weight,
                        Theme::TextFace face = Theme::TextFace::standard);

    QFont font() const;
    // The height of one line of the style.
    double lineHeight() const;
    // The width the text takes on one line.
    double width(const QString &text) const;

    // Draws the text on one line inside the rectangle, vertically centred and aligned
    // horizontally as asked; text too long for the width is cut at its end with an ellipsis
    // (except on a WordsSurface, which takes it whole).
    void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                  Qt::Alignment alignment = Qt::AlignHCenter) const;
};
