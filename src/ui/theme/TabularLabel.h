#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QList>

// A one-line label whose digits each take the advance of the face's widest digit, centred in
// it, as a face with monospaced digits sets them: a figure that changes leaves the rest of the
// line where it was. For faces whose own digits differ in width, such as the standard face.
class TabularLabel : public QLabel
{
    Q_OBJECT

public:
    TabularLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);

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

protected:
    void paintEvent(QPaintEvent *event) override;
};
