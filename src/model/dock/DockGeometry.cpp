#include "model/dock/DockGeometry.h"

#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

bool slides(DockLayout layout)
{
    return layout == DockLayout::swap || layout == DockLayout::revealBottom || layout == DockLayout::revealTop
        || layout == DockLayout::replaceAutoHide;
}

} // namespace

DockGeometry DockGeometry::compute(const DockConfiguration &configuration, const QRectF &frame,
                                   const QRectF &visibleFrame, const QString &display,
                                   const QList<DockWidget> &widgets, int runningApps, double leastWidth)
{
    double tiles = 0;
    for (const DockWidget &widget : widgets) {
        // One lookup a tile, counted by the catalog; a kind it does not list is 140 wide.
        tiles += Catalog::find(widget.kind).width;
    }
    const double running = configuration.liveApps
        ? DockMetrics::runningAppWidth * std::max(runningApps, 0) + DockMetrics::runningSeparator
        : 0;
    const double row = double(widgets.size()) * configuration.spacing + tiles + DockMetrics::rowChrome + running;
    const double base = std::isfinite(leastWidth) ? std::max(row, leastWidth) : row;
    const double maxWidth = visibleFrame.width() - DockMetrics::sideMargin;

    DockGeometry g;
    g.scale = configuration.scale;
    if (configuration.overflow == QLatin1String("fit")) {
        const double fitScale = maxWidth / std::max(base, DockMetrics::smallestFitBase);
        if (configuration.scale > fitScale) {
            g.scale = fitScale;
        }
    }
    // The upper bound wins on a display too narrow for the lower one.
    g.width = std::min(std::max(base * g.scale, DockMetrics::narrowestDock), maxWidth);
    g.height = DockMetrics::contentHeight(configuration.profiles.size()) * g.scale;

    const double visibleMaxX = visibleFrame.x() + visibleFrame.width();
    const double visibleMaxY = visibleFrame.y() + visibleFrame.height();
    // A dock at a side keeps its gap there only as far as its other end stays on the display,
    // with the margin a dock as wide as it may be keeps: a wide gap on a narrow display would
    // otherwise put that end, and the controls at it, out of reach.
    const double farMargin = DockMetrics::sideMargin / 2;
    if (configuration.alignment == QLatin1String("left")) {
        g.x = std::min(visibleFrame.x() + configuration.edgeGap, visibleMaxX - farMargin - g.width);
    } else if (configuration.alignment == QLatin1String("right")) {
        g.x = std::max(visibleMaxX - g.width - configuration.edgeGap, visibleFrame.x() + farMargin);
    } else {
        g.x = visibleFrame.x() + visibleFrame.width() / 2 - g.width / 2;
    }

    const DockLayout layout = configuration.layout;
    g.top = layout == DockLayout::revealTop
        || (layout == DockLayout::fixed && configuration.position == QLatin1String("top"));
    g.y = g.top ? visibleMaxY - g.height - configuration.edgeGap : visibleFrame.y() + configuration.edgeGap;
    if (layout == DockLayout::replace || layout == DockLayout::replaceAutoHide
        || layout == DockLayout::swap) {
        // These stand on the display's own bottom edge, where the system's dock would be.
        g.y = frame.y() + configuration.edgeGap;
    }

    if (layout == DockLayout::floating) {
        const auto stored = configuration.floatingPositions.constFind(display);
        if (stored != configuration.floatingPositions.cend() && stored->size() == 2) {
            g.x = std::min(std::max(visibleFrame.x(), stored->at(0)), visibleMaxX - g.width);
            g.y = std::min(std::max(visibleFrame.y(), stored->at(1)), visibleMaxY - g.height);
        }
    }

    g.travel = slides(layout) ? g.height : 0;
    const double t = std::max(g.travel, 0.0);
    if (g.top) {
        g.panelFrame = QRectF(g.x, g.y, g.width, g.height + t);
        g.restingFrame = QRectF(0, 0, g.width, g.height);
    } else {
        g.panelFrame = QRectF(g.x, g.y - t, g.width, g.height + t);
        g.restingFrame = QRectF(0, t, g.width, g.height);
    }
    return g;
}

QRectF DockGeometry::reservedFrame() const
{
    const QRectF dock = restingFrame.translated(panelFrame.x(), panelFrame.y());
    // y grows upwards: a dock at the top keeps windows below it, one at the bottom above it.
    return top ? dock.adjusted(0, -windowGap, 0, 0) : dock.adjusted(0, 0, 0, windowGap);
}

DockGeometry DockGeometry::clippedTo(const QRectF &frame) const
{
    DockGeometry clipped = *this;
    const QRectF resting = restingFrame.translated(panelFrame.x(), panelFrame.y());
    clipped.panelFrame = panelFrame.intersected(frame);
    clipped.restingFrame = resting.translated(-clipped.panelFrame.x(), -clipped.panelFrame.y());
    return clipped;
}
