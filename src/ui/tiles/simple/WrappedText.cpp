/*
 * Breaks a text into lines once, at construction, so that height() can be asked before anything is
 * drawn. draw() then paints either those lines or, on a surface that takes whole texts, the
 * unbroken text.
 */
#include "ui/tiles/simple/WrappedText.h"

#include "model/common/DisplayText.h"
#include "ui/theme/WordsSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::StringLiterals;

WrappedText::WrappedText(const TextStyle &style, const QString &text, double width, int maxLines)
    : m_style(style)
    , m_width(width)
{
    // Written as a negation so that a NaN width is refused too. Such an object has no lines and a
    // height of 0.
    if (text.isEmpty() || !(width > 0)) {
        return;
    }
    QString prepared = DisplayText::clipped(text);
    // The pair goes first; replacing its two characters separately would give two line breaks.
    // QTextLayout breaks a line at the line separator, not at a newline character.
    prepared.replace(u"\r\n"_s, QString(QChar::LineSeparator));
    prepared.replace(u'\n', QChar::LineSeparator).replace(u'\r', QChar::LineSeparator);

    const QFont font = style.font();
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const auto plain = [](QString piece) { return piece.replace(QChar::LineSeparator, u' ').trimmed(); };
    m_whole = plain(prepared);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const int start = line.textStart();
        // With maxLines 0 this stays false, and the loop ends when the layout runs out of text.
        const bool last = maxLines > 0 && m_lines.size() + 1 == maxLines;
        if (last && start + line.textLength() < prepared.size()) {
            // More follows: the rest of the text is cut to this line.
            const QString rest = plain(prepared.mid(start));
            m_lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width, Qt::TextSingleLine));
            break;
        }
        // The line's range can include its separator and trailing spaces, which plain() removes.
        m_lines.append(plain(prepared.mid(start, line.textLength())));
        if (last) {
            break;
        }
    }
    layout.endLayout();
}

double WrappedText::height() const
{
    return m_lines.size() * m_style.lineHeight();
}

void WrappedText::draw(QPainter &painter, const QPointF &topLeft, const QColor &color,
                       Qt::Alignment alignment) const
{
    const double lineHeight = m_style.lineHeight();
    if (WordsSurface::takesWholeText(painter)) {
        // height() still reports the wrapped lines here, so the layout around the text stays the
        // same.
        m_style.drawLine(painter, QRectF(topLeft, QSizeF(m_width, lineHeight)), m_whole, color, alignment);
        return;
    }
    QPointF at = topLeft;
    for (const QString &line : m_lines) {
        m_style.drawLine(painter, QRectF(at, QSizeF(m_width, lineHeight)), line, color, alignment);
        at.ry() += lineHeight;
    }
}
