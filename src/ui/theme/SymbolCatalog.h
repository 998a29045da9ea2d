#pragma once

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
    // snapped to whole device pixels so that it stays crisp.
    void draw(QPainter &painter, const QRectF &box, const QString &name, const QColor &color);

    // The symbol as a square picture of `pixels` device pixels, or a null image.
    QImage render(const QString &name, int pixels, const QColor &color);

    // The side of the symbol box that goes with text of a point size.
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

    QImage renderGlyph(const Glyph &glyph, int pixels);
    QString adwaitaFile(const QString &icon);

    QHash<QString, Glyph> m_glyphs;
    QHash<QString, QString> m_adwaitaFiles;
    bool m_adwaitaIndexed = false;
    // Rendered pictures by name, size and colour; emptied when it grows past its limit.
    QHash<QString, QImage> m_cache;
};
