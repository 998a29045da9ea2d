#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

// A paint device that draws nothing and records what a view shows on it: every run of text and
// every picture of a single colour (a symbol), each with its colour and the rectangle it covers
// in device pixels. Tests ask it which words a view drew, and in which ink. Apart from those, it
// keeps the areas filled with one colour (rectangles, and shapes by their bounds).
class PaintRecorder : public QPaintDevice
{
public:
    struct Mark
    {
        enum class Kind
        {
            text,
            symbol,
        };

        Kind kind = Kind::text;
        // The text drawn; empty for a symbol.
        QString text;
        QRectF rect;
        // The pen of a text, the one colour of a symbol; the painter's opacity is in its alpha.
        QColor color;
        QFont font;
    };

    explicit PaintRecorder(const QSize &size);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;

    struct Fill
    {
        QRectF rect;
        QColor color;
    };

    const QList<Mark> &marks() const { return m_marks; }
    const QList<Fill> &fills() const { return m_fills; }
    // The texts drawn, in the order they were drawn.
    QStringList texts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    QSize m_size;
    QList<Mark> m_marks;
    QList<Fill> m_fills;
    std::unique_ptr<Engine> m_engine;
};
