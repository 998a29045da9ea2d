/*
 * Compares each picture with the one before and keeps a short change history per cell, from which
 * add() builds a grid of moving cells. candidate() reduces that grid to one rectangle, and add()
 * takes it as the video once it has held its place for enough pictures. The first picture only
 * sets the baseline and the second gives a cell at most one change, so a video is found with the
 * fifth picture at the earliest. viewport() then turns the rectangle into the form that crop()
 * works on.
 */
#include "services/media/VideoViewportFinder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

bool finderChanged(QRgb before, QRgb after)
{
    // Channels are compared one by one, so a change of hue at equal brightness counts too. A
    // difference of exactly the threshold, 24, does not.
    return std::abs(qRed(before) - qRed(after)) > VideoViewportFinder::threshold
        || std::abs(qGreen(before) - qGreen(after)) > VideoViewportFinder::threshold
        || std::abs(qBlue(before) - qBlue(after)) > VideoViewportFinder::threshold;
}

// Two candidates are the same place when no edge moved by more than a cell: the pictures are
// small, and a video's edge falls where it likes within a cell.
bool finderSamePlace(const QRect &one, const QRect &other)
{
    return std::abs(one.left() - other.left()) <= 1 && std::abs(one.top() - other.top()) <= 1
        && std::abs(one.right() - other.right()) <= 1 && std::abs(one.bottom() - other.bottom()) <= 1;
}

} // namespace

void VideoViewportFinder::reset()
{
    m_previous = QImage();
    m_history.clear();
    m_candidate.reset();
    m_steady = 0;
    m_found.reset();
}

std::optional<QRect> VideoViewportFinder::add(const QImage &picture)
{
    if (picture.isNull()) {
        return m_found;
    }
    const QImage current = picture.convertToFormat(QImage::Format_RGB32);
    // The first picture also comes this way, because an empty previous image has no size. Past
    // this point both pictures and the history have the same cell count, which the indexing below
    // relies on.
    if (current.size() != m_previous.size()) {
        reset();
        m_previous = current;
        m_history.fill(0, qsizetype(current.width()) * current.height());
        return m_found;
    }
    const int width = current.width();
    QList<bool> moving(m_history.size());
    // The lowest `memory` bits, 15 for a memory of 4. As the history is a quint8, the memory
    // cannot exceed 8 without a wider type.
    constexpr quint8 kept = (1u << memory) - 1;
    for (int y = 0; y < current.height(); ++y) {
        const auto *before = reinterpret_cast<const QRgb *>(m_previous.constScanLine(y));
        const auto *after = reinterpret_cast<const QRgb *>(current.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            quint8 &history = m_history[qsizetype(y) * width + x];
            // The newest comparison enters at bit 0 and the oldest drops out: 1001 followed by a
            // change becomes 0011, which has two bits set and so counts as moving.
            history = quint8(((history << 1) | (finderChanged(before[x], after[x]) ? 1 : 0)) & kept);
            moving[qsizetype(y) * width + x] = std::popcount(history) >= minimumChanges;
        }
    }
    m_previous = current;

    const std::optional<QRect> next = candidate(moving, current.size());
    if (!next) {
        // Nothing moves (a paused video, a still page): what was found stays.
        m_candidate.reset();
        m_steady = 0;
        return m_found;
    }
    // Only a picture in which the patch moved again counts towards steadiness: a picture that
    // loaded once, or a flash as the page scrolled, stays moving in memory but is no video.
    int fresh = 0;
    // Bit 0 is the latest comparison, so this counts the cells of the whole rectangle that changed
    // just now. A patch of 10 × 8 cells needs 20 of them.
    for (int y = next->top(); y <= next->bottom(); ++y) {
        for (int x = next->left(); x <= next->right(); ++x) {
            fresh += m_history.at(qsizetype(y) * width + x) & 1;
        }
    }
    // Returning here leaves the candidate and its count untouched: a picture with too little fresh
    // movement neither adds to the steadiness nor breaks it.
    if (fresh < minimumFresh * next->width() * next->height()) {
        return m_found;
    }
    // The comparison is with the preceding candidate, which is then replaced. A jump of more than
    // a cell starts again at 1, as this picture is itself the first at the new place.
    m_steady = m_candidate && finderSamePlace(*m_candidate, *next) ? m_steady + 1 : 1;
    m_candidate = next;
    // A found place is kept while the new one lies within a cell of it, so jitter at the edges
    // does not change the answer.
    if (m_steady >= steadyPictures && (!m_found || !finderSamePlace(*m_found, *next))) {
        m_found = next;
    }
    return m_found;
}

std::optional<QRect> VideoViewportFinder::candidate(const QList<bool> &moving, const QSize &size)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0 || moving.size() != qsizetype(width) * height) {
        return std::nullopt;
    }
    // Patches of cells that touch, sides or corners, found by a walk from each unvisited cell.
    QList<bool> seen(moving.size());
    QList<qsizetype> stack;
    std::optional<QRect> best;
    for (qsizetype start = 0; start < moving.size(); ++start) {
        if (!moving.at(start) || seen.at(start)) {
            continue;
        }
        // Inverted bounds, so that the first cell taken from the stack sets all four edges.
        int left = width, top = height, right = -1, bottom = -1;
        qsizetype cells = 0;
        stack.append(start);
        seen[start] = true;
        while (!stack.isEmpty()) {
            const qsizetype cell = stack.takeLast();
            const int x = int(cell % width);
            const int y = int(cell / width);
            ++cells;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Checked on the coordinates, not the index: column -1 would otherwise land on
                    // the last cell of the row above.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                        continue;
                    }
                    const qsizetype neighbour = qsizetype(ny) * width + nx;
                    if (moving.at(neighbour) && !seen.at(neighbour)) {
                        // Marked when pushed, not when taken, so a cell reached from several
                        // neighbours is stacked and counted once.
                        seen[neighbour] = true;
                        stack.append(neighbour);
                    }
                }
            }
        }
        // The corners are inclusive cells: columns 3 to 10 give a width of 8. The area is that of
        // this rectangle, not of the moving cells, so at 20 × 10 at least 120 cells must move.
        const QRect patch(QPoint(left, top), QPoint(right, bottom));
        const double area = double(patch.width()) * patch.height();
        const double aspect = double(patch.width()) / patch.height();
        const bool shaped = patch.width() >= minimumWidth && patch.height() >= minimumHeight
            && area >= minimumShare * width * height && aspect >= narrowest && aspect <= widest
            && cells >= minimumFill * area;
        // The first of equal patches in reading order wins, so the answer never depends on chance.
        if (shaped && (!best || area > double(best->width()) * best->height())) {
            best = patch;
        }
    }
    return best;
}

// Inner and outer size are both the frame's, so crop() finds no chrome and adds no inset. For a
// 160 × 100 picture of a 1280 × 800 frame the scale is 8, and a video at column 10 gets x = 80.
VideoViewport VideoViewportFinder::viewport(const QRect &video, const QSize &picture, const QRect &frame)
{
    const double sx = picture.width() > 0 ? double(frame.width()) / picture.width() : 1;
    const double sy = picture.height() > 0 ? double(frame.height()) / picture.height() : 1;
    const double width = frame.width();
    const double height = frame.height();
    return VideoViewport {
        video.x() * sx, video.y() * sy, video.width() * sx, video.height() * sy, width, height,
        width,          height,         double(frame.x()),  double(frame.y())
    };
}

VideoViewport VideoViewportFinder::wholeWindow(const QRect &frame)
{
    return viewport(QRect(QPoint(), frame.size()), frame.size(), frame);
}
