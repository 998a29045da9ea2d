/*
 * A paint device that throws away shapes and pictures and keeps the text painted on it. A QPainter
 * opened on the surface gets its engine from paintEngine(), the engine's drawTextItem() fills a
 * list, and words() reads that list. The surface reports a size and density like a screen's, so
 * that layout code measures text on it as usual.
 */
#include "ui/theme/WordsSurface.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <algorithm>
#include <limits>

class WordsSurface::Engine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating what an engine lacks, so text arrives
    // in drawTextItem() as text.
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    QStringList words;

    // The list is not cleared here, so a second painter on the same surface adds to the first
    // one's words.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        // Whitespace is trimmed and collapsed before the comparison, so blank runs drop out; "A",
        // "A ", "B", "A" leaves "A", "B", "A".
        const QString text = item.text().simplified();
        if (!text.isEmpty() && (words.isEmpty() || words.constLast() != text)) {
            words.append(text);
        }
    }
    Type type() const override { return QPaintEngine::User; }
};

WordsSurface::WordsSurface(const QSize &size, int dpiX, int dpiY)
    : m_size(size)
    , m_dpiX(dpiX)
    , m_dpiY(dpiY)
    , m_engine(std::make_unique<Engine>())
{
}

// Defined here because the unique_ptr needs the complete Engine to destroy it.
WordsSurface::~WordsSurface() = default;

QPaintEngine *WordsSurface::paintEngine() const
{
    return m_engine.get();
}

const QStringList &WordsSurface::words() const
{
    // The reference is to the engine's own list, so it is good only while the surface lives.
    return m_engine->words;
}

bool WordsSurface::takesWholeText(const QPainter &painter)
{
    // A painter without a device gives a null pointer here, and so false.
    return dynamic_cast<const WordsSurface *>(painter.device()) != nullptr;
}

int WordsSurface::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    case PdmWidthMM:
        // An inch is 25.4 mm, hence 254 / 10: 960 dots at 96 dpi give 254 mm. The lower bound of 1
        // prevents a division by zero.
        return m_size.width() * 254 / (10 * std::max(m_dpiX, 1));
    case PdmHeightMM:
        return m_size.height() * 254 / (10 * std::max(m_dpiY, 1));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The same ratio of 1, in the fixed-point form Qt reads fractional ratios from.
        return int(devicePixelRatioFScale());
    }
    return 0;
}
