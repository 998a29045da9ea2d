#pragma once

#include "ui/theme/Theme.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Draws the named system symbols ("cloud.rain.fill", "square", ...) that the catalog and the
// views use. Each name maps to a glyph of the Material Icons font, to a symbolic icon of the
// Adwaita theme or to a shape of our own that neither has; the mapping is data shipped with the
// program. A name without a mapping, or whose glyph is missing on this machine, draws nothing.
// Main thread only.
class SymbolCatalog
{
public:
    // The catalog of the program's own mapping.
    static SymbolCatalog &shared();

    // Reads a mapping: one symbol a line, "<name> material <hex codepoint> [icon]",
    // "<name> adwaita <icon name>" or "<name> drawn <shape>" with one of the shapes drawn here
    // ("dashed-circle"); blank lines and lines starting with "#" are skipped.
    explicit SymbolCatalog(const QString &mapping);

    bool contains(const QString &name) const { return m_glyphs.contains(name); }
    QStringList names() const { return m_glyphs.keys(); }

    // The symbol drawn in `color`, fitted into a square box `side` points wide centred in `box`,
    // snapped to whole device pixels so that it stays crisp. The font's glyphs come in one
    // weight; a heavier weight thickens their strokes as the text face's stems thicken, while
    // the glyph keeps its size (pictures of the icon theme and shapes of our own keep theirs).
    void draw(QPainter &painter, const QRectF &box, const QString &name, const QColor &color,
              Theme::TextWeight weight = Theme::TextWeight::regular);

    // The symbol as a resizable picture scaled to fit `frame`: its ink as large as the frame lets
    // it be, its proportions kept, centred.
    void drawFitted(QPainter &painter, const QRectF &frame, const QString &name, const QColor &color);

    // The symbol as a square picture of `pixels` device pixels, or a null image.
    QImage render(const QString &name, int pixels, const QColor &color,
                  Theme::TextWeight weight = Theme::TextWeight::regular);

    // Where the symbol's ink lies in a square box `side` wide, in the box's coordinates; an empty
    // rectangle for a name without a mapping.
    QRectF inkRect(const QString &name, double side);

    // The side of the symbol box that goes with text of a point size: the glyph drawn in it
    // measures the point size, as text of that size would, inside the font's margin.
    static double side(double pointSize) { return pointSize * 1.2; }

private:
    enum class Source
    {
        material,
        adwaita,
        drawn,
    };

    struct Glyph
    {
        Source source = Source::material;
        char32_t codepoint = 0;
        // The icon's name, or the shape's.
        QString icon;
    };

    QImage renderGlyph(const Glyph &glyph, int pixels, Theme::TextWeight weight);
    QString adwaitaFile(const QString &icon);

    QHash<QString, Glyph> m_glyphs;
    QHash<QString, QString> m_adwaitaFiles;
    bool m_adwaitaIndexed = false;
    // Rendered pictures by name, size, colour and weight; emptied when it grows past its limit.
    QHash<QString, QImage> m_cache;
    // The ink of each symbol measured so far, in a box one unit wide.
    QHash<QString, QRectF> m_ink;
};
