#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QStringList>
#include <memory>

class QPainter;

// A surface the size of a view that takes down the words drawn on it and nothing else, for a
// screen reader. Text drawn on it is given whole: the views' text helpers never cut a line to its
// room or leave out the lines beyond their last one when they draw here.
class WordsSurface : public QPaintDevice
{
public:
    // Measured as `dpiX` and `dpiY` dots per inch (those of the screen the view is on).
    WordsSurface(const QSize &size, int dpiX, int dpiY);
    ~WordsSurface() override;

    QPaintEngine *paintEngine() const override;
    // The runs of text drawn, in order, each once in a row.
    const QStringList &words() const;

    // Whether the painter draws on such a surface, so its text goes whole.
    static bool takesWholeText(const QPainter &painter);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    std::unique_ptr<Engine> m_engine;
};
