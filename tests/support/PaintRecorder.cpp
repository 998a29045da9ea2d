/*
 * Turns paint calls into lists of marks and fills instead of pixels. A QPainter opened on the
 * recorder drives the engine, which first takes over changes of pen, brush, transform and opacity
 * and then uses them for the draw calls that follow. Text and one-colour pictures become marks,
 * solid rectangles and paths become fills, each mapped to device coordinates with the painter's
 * opacity multiplied into its alpha. The engine writes straight into the recorder's own lists, so
 * each list keeps the drawing order, but the order between a mark and a fill is not kept.
 */
#include "support/PaintRecorder.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// The colour of a picture drawn in one colour, as the symbols are: every pixel that is more
// than half as opaque as the most opaque one has the same red, green and blue (within a step of
// rounding). Nothing for an empty picture or one of several colours.
std::optional<QColor> singleColour(const QImage &picture)
{
    // This format does not premultiply colour by alpha, so a soft edge can be compared with the
    // solid inside.
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            opaque = std::max(opaque, qAlpha(line[x]));
        }
    }
    // Also taken for an image without pixels. Past this point the most opaque pixel always passes
    // the test below, so a first colour is sure to be found.
    if (opaque == 0) {
        return std::nullopt;
    }
    std::optional<QRgb> first;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            // With a greatest alpha of 200, a pixel at 100 is skipped and one at 101 is compared.
            // Faint pixels keep too little colour precision to be judged.
            if (qAlpha(pixel) * 2 <= opaque) {
                continue;
            }
            if (!first) {
                first = pixel;
                continue;
            }
            // Each channel is compared with the first kept pixel, not with its neighbour, so a
            // slow gradient cannot pass: from 100, 102 is accepted and 103 is not.
            if (std::abs(qRed(pixel) - qRed(*first)) > 2 || std::abs(qGreen(pixel) - qGreen(*first)) > 2
                || std::abs(qBlue(pixel) - qBlue(*first)) > 2) {
                return std::nullopt;
            }
        }
    }
    // The alpha is the greatest one found, since the first kept pixel may lie on a soft edge.
    return QColor(qRed(*first), qGreen(*first), qBlue(*first), opaque);
}

} // namespace

// Keeps the painter's state between calls and appends to lists it only refers to, so it must not
// outlive the recorder.
class PaintRecorder::Engine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating them, so transform and opacity reach
    // updateState and have to be applied here.
    Engine(QList<Mark> &marks, QList<Fill> &fills)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_marks(marks)
        , m_fills(fills)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &changed) override
    {
        // Only the flagged parts are copied; the others keep what an earlier call set.
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyPen) {
            m_pen = changed.pen();
        }
        if (dirty & DirtyBrush) {
            m_brush = changed.brush();
        }
        if (dirty & DirtyTransform) {
            m_transform = changed.transform();
        }
        if (dirty & DirtyOpacity) {
            m_opacity = changed.opacity();
        }
    }

    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        // The point lies on the baseline, so the top is one ascent above it: at (10, 20) with
        // ascent 8, descent 2 and width 30, the rectangle starts at (10, 12) and is 30 by 10.
        const QRectF rect(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_marks.append(
            { Mark::Kind::text, item.text(), m_transform.mapRect(rect), faded(m_pen.color()), item.font() });
    }

    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags) override
    {
        // Only the part drawn is judged, so one symbol cut from a sheet of several colours still
        // counts.
        const QImage shown
            = source.toAlignedRect() == image.rect() ? image : image.copy(source.toAlignedRect());
        // A picture of several colours, or a fully transparent one, leaves no mark.
        if (const std::optional<QColor> colour = singleColour(shown)) {
            m_marks.append({ Mark::Kind::symbol, QString(), m_transform.mapRect(rect), faded(*colour), {} });
        }
    }

    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }

    // Only areas of one colour are kept of the shapes, by their bounds.
    void drawPath(const QPainterPath &path) override { fill(path.boundingRect()); }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            fill(rects[i]);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            fill(QRectF(rects[i]));
        }
    }
    // These empty overrides drop the call, so a polygon or an ellipse that arrives here adds no
    // fill even with a solid brush.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawLines(const QLineF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawEllipse(const QRect &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawPoints(const QPoint *, int) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }

private:
    // Gradients, patterns and an empty brush add nothing. Under a rotation the stored rectangle is
    // the bounds of the turned one.
    void fill(const QRectF &rect)
    {
        if (m_brush.style() == Qt::SolidPattern) {
            m_fills.append({ m_transform.mapRect(rect), faded(m_brush.color()) });
        }
    }

    QColor faded(QColor colour) const
    {
        // Multiplies rather than replaces: a colour at alpha 0.5 under opacity 0.5 is recorded at
        // 0.25.
        colour.setAlphaF(float(colour.alphaF() * m_opacity));
        return colour;
    }

    QList<Mark> &m_marks;
    QList<Fill> &m_fills;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    double m_opacity = 1;
};

// The engine takes references to the lists, so the header must go on declaring them before it:
// they are then built first and destroyed last.
PaintRecorder::PaintRecorder(const QSize &size)
    : m_size(size)
    , m_engine(std::make_unique<Engine>(m_marks, m_fills))
{
}

// Defined here because the unique_ptr needs the complete Engine to delete it, and the header only
// declares that class.
PaintRecorder::~PaintRecorder() = default;

// The recorder keeps ownership, and painting again appends to the same lists.
QPaintEngine *PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

QStringList PaintRecorder::texts() const
{
    QStringList result;
    for (const Mark &mark : m_marks) {
        if (mark.kind == Mark::Kind::text) {
            result.append(mark.text);
        }
    }
    return result;
}

// Describes a 32-bit device at 96 dots per inch and a pixel ratio of 1, so device pixels equal the
// painter's units before any transform.
int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Pixels to millimetres at 25.4 mm per inch: 960 pixels give 254.
        return int(std::lround(m_size.width() * 25.4 / 96));
    case PdmHeightMM:
        return int(std::lround(m_size.height() * 25.4 / 96));
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt reads this ratio as a multiple of its fixed scale, so the scale itself means 1.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
