#pragma once

#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

// Text set in one style over lines of a given width: words wrap, line breaks in the text
// start a new line, and text beyond the last allowed line is cut with an ellipsis at the end
// of that line. Drawn as plain text.
class WrappedText
{
public:
    // `maxLines` 0 allows any number of lines.
    WrappedText(const TextStyle &style, const QString &text, double width, int maxLines);

    const QStringList &lines() const { return m_lines; }
    double height() const;

    // Draws the lines from the top-left corner down, each aligned horizontally within the width;
    // on a WordsSurface, the whole text on the first line.
    void draw(QPainter &painter, const QPointF &topLeft, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft) const;

private:
    TextStyle m_style;
    double m_width;
    QStringList m_lines;
    // The text on one line, none of it left out.
    QString m_whole;
};
