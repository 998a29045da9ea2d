#pragma once

#include "ui/theme/ThemeColor.h"

#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <optional>

class QPainter;

// A one-line label whose digits each take the advance of the face's widest digit, centred in
// it, as a face with monospaced digits sets them: a figure that changes leaves the rest of the
// line where it was. For faces whose own digits differ in width, such as the standard face.
class TabularLabel : public QLabel
{
    Q_OBJECT

public:
    TabularLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);

    // Draws in a colour of the design system, resolved for the scheme of the label's palette,
    // rather than in the palette's text colour.
    void setTone(const ThemeColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The glyphs of the text set so, from the top left corner of its line, and the line's size.
    struct Line
    {
        QList<QGlyphRun> runs;
        double width = 0;
        double height = 0;
    };
    static Line laidOut(const QString &text, const QFont &font);
    // Draws the text so on one line in the rectangle, vertically centred and aligned horizontally
    // as asked, in the painter's pen. A surface that keeps text as text (a printer, a PDF, a
    // recording) is given the words themselves; only pixels take the digits' even widths.
    static void draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ThemeColor> m_tone;
};
