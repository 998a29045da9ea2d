#include "model/windows/WindowPlacement.h"

#include "model/common/UserLocale.h"
#include "model/dock/DesktopMath.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace WindowPlacement {

QList<QRectF> fullScreenFrames(const QList<ShownWindow> &windows, const QList<QRectF> &displays)
{
    QList<QRectF> frames;
    for (const ShownWindow &window : windows) {
        if (window.minimized) {
            continue;
        }
        const QRectF &w = window.frame;
        const bool matches = std::any_of(displays.cbegin(), displays.cend(), [&](const QRectF &display) {
            const bool covers = w.left() <= display.left() + coverTolerance
                && w.x() + w.width() >= display.x() + display.width() - coverTolerance
                && w.top() <= display.top() + coverTolerance
                && w.y() + w.height() >= display.y() + display.height() - coverTolerance;
            return (window.fullScreen && w.intersects(display)) || covers;
        });
        if (matches) {
            frames.append(w);
        }
    }
    return frames;
}

std::optional<QRectF> clearOfDock(const QRectF &window, const QRectF &dock,
                                  const QList<DisplayArea> &displays, const ScreenSpace &space)
{
    const QPointF centre = dock.center();
    // A display holds its lowest and leftmost edges, not its far ones, so a centre on the seam
    // between two displays belongs to one of them only.
    const auto display = std::find_if(displays.cbegin(), displays.cend(), [&](const DisplayArea &area) {
        const QRectF frame = space.fromQt(area.frame);
        return centre.x() >= frame.left() && centre.x() < frame.right() && centre.y() >= frame.top()
            && centre.y() < frame.bottom();
    });
    if (display == displays.cend()) {
        return std::nullopt;
    }
    const QRectF visible = space.fromQt(display->available);
    const QRectF current = space.fromQt(window);
    if (!current.intersects(dock)
        || !(current.width() > smallestMovedSide && current.height() > smallestMovedSide)) {
        return std::nullopt;
    }

    // y-up: a dock in the upper half pushes windows below it, otherwise above it.
    QRectF band;
    if (dock.center().y() > visible.center().y()) {
        const double height = std::max(dock.y() - visible.y() - dockGap, 1.0);
        band = QRectF(visible.x(), visible.y(), visible.width(), height);
    } else {
        const double bottom = dock.y() + dock.height() + dockGap;
        const double height = std::max(visible.y() + visible.height() - bottom, 1.0);
        band = QRectF(visible.x(), bottom, visible.width(), height);
    }
    if (band.height() < lowestBand) {
        return std::nullopt;
    }
    const QRectF moved = DesktopMath::clamp(current, band);
    if (moved.x() == current.x() && moved.y() == current.y() && moved.width() == current.width()
        && moved.height() == current.height()) {
        return std::nullopt;
    }
    return space.toQt(moved);
}

QList<qsizetype> listingOrder(const QStringList &keys)
{
    // The C locale's collation compares code points and knows no numbers: lists in it read as
    // English ones do.
    const QLocale chosen = UserLocale::of(UserLocale::Category::collate);
    const QLocale locale = chosen.language() == QLocale::C ? QLocale(QLocale::English) : chosen;
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each distinct key is collated once. Comparing the strings themselves would collate them
    // again at every comparison, a dozen times a key in a list of thousands; and the windows of
    // one program often share a title, long ones too.
    QHash<QString, qsizetype> distinct;
    distinct.reserve(keys.size());
    std::vector<QCollatorSortKey> collated;
    std::vector<qsizetype> keyOf;
    keyOf.reserve(size_t(keys.size()));
    for (const QString &key : keys) {
        auto found = distinct.constFind(key);
        if (found == distinct.cend()) {
            found = distinct.insert(key, qsizetype(collated.size()));
            collated.push_back(collator.sortKey(key));
        }
        keyOf.push_back(*found);
    }
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const qsizetype first = keyOf[size_t(a)];
        const qsizetype second = keyOf[size_t(b)];
        return first != second && collated[size_t(first)].compare(collated[size_t(second)]) < 0;
    });
    return order;
}

} // namespace WindowPlacement

QSize WindowPlacement::previewSize(const QSizeF &window)
{
    const double height = double(previewWidth) * window.height() / std::max(window.width(), 1.0);
    // A NaN or huge height is held in range before it becomes a whole number.
    const double held = std::clamp(std::isnan(height) ? 0.0 : height, double(previewMinHeight),
                                   double(previewMaxHeight));
    return QSize(previewWidth, int(held));
}

QList<quint32> WindowPlacement::ownPixels(const QList<PictureCandidate> &windows,
                                          const QList<quint32> &stacking, bool keepsCovered,
                                          const QList<quint32> &judged)
{
    // Only the windows judged are set against the others, each place looked up once: a list of a
    // thousand windows costs a thousand comparisons for each picture.
    QHash<quint32, qsizetype> levels;
    levels.reserve(stacking.size());
    for (qsizetype level = 0; level < stacking.size(); ++level) {
        levels.insert(stacking.at(level), level);
    }
    QHash<quint32, qsizetype> positions;
    positions.reserve(windows.size());
    for (qsizetype position = 0; position < windows.size(); ++position) {
        positions.insert(windows.at(position).id, position);
    }
    QList<quint32> pictured;
    for (const quint32 id : judged) {
        const auto position = positions.constFind(id);
        if (position == positions.cend()) {
            continue;
        }
        const PictureCandidate &window = windows.at(*position);
        if (!window.shown || window.minimized) {
            continue;
        }
        bool covered = false;
        if (!keepsCovered) {
            const qsizetype level = levels.value(window.id, -1);
            for (const PictureCandidate &other : windows) {
                if (other.id == window.id || !other.shown || other.minimized
                    || !other.frame.intersects(window.frame)) {
                    continue;
                }
                const qsizetype otherLevel = levels.value(other.id, -1);
                // Unknown places count as above: a picture that might be another's is not taken.
                if (level < 0 || otherLevel < 0 || otherLevel > level) {
                    covered = true;
                    break;
                }
            }
        }
        if (!covered) {
            pictured.append(window.id);
        }
    }
    return pictured;
}
