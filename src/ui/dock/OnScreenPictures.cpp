/*
 * Finds which pixels of a rectangle changed between two drawings, so that only those need sending.
 * A caller fills canvas() and then calls shown() with the same rectangle: it compares the new
 * picture with the last one, swaps the two buffers and returns the changed part. After forget(),
 * the next shown() of each rectangle returns it whole.
 */
#include "ui/dock/OnScreenPictures.h"

#include <algorithm>
#include <cstring>

// The reference points into the list, so it holds only until a new rectangle is appended.
OnScreenPictures::Kept &OnScreenPictures::kept(const QRect &target)
{
    const auto found
        = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept &each) { return each.target == target; });
    if (found != m_kept.end()) {
        return *found;
    }
    m_kept.append(Kept { target, {}, {}, false });
    return m_kept.last();
}

QImage &OnScreenPictures::canvas(const QRect &target, QImage::Format format)
{
    Kept &entry = kept(target);
    if (entry.next.size() != target.size() || entry.next.format() != format) {
        entry.next = QImage(target.size(), format);
    }
    // After a swap this buffer still holds the picture from before the one on screen, which would
    // show through the new drawing.
    entry.next.fill(Qt::transparent);
    return entry.next;
}

OnScreenPictures::Part OnScreenPictures::shown(const QRect &target)
{
    Kept &entry = kept(target);
    // Must be worked out before the swap, while onScreen is still the older picture.
    const QRect changed = entry.known && entry.onScreen.size() == entry.next.size()
            && entry.onScreen.format() == entry.next.format()
        ? differing(entry.onScreen, entry.next)
        : entry.next.rect();
    std::swap(entry.onScreen, entry.next);
    entry.known = !entry.onScreen.isNull();
    if (changed.isEmpty()) {
        return {};
    }
    // A view of the kept pixels, without a copy.
    const QImage &source = entry.onScreen;
    const int bytes = source.depth() / 8;
    // Starts at the first changed pixel but keeps the full picture's bytes per line, so each row
    // steps correctly: at 4 bytes a pixel, a change from x = 10 begins 40 bytes into its row.
    const QImage pixels(source.constScanLine(changed.y()) + qsizetype(changed.x()) * bytes, changed.width(),
                        changed.height(), source.bytesPerLine(), source.format());
    return Part { pixels, changed.topLeft() };
}

void OnScreenPictures::forget()
{
    for (Kept &entry : m_kept) {
        entry.known = false;
    }
}

QRect OnScreenPictures::differing(const QImage &before, const QImage &after)
{
    if (before.size() != after.size() || before.format() != after.format() || before.depth() % 8 != 0) {
        return after.rect();
    }
    const int bytes = after.depth() / 8;
    // Counts pixel bytes only, leaving out any padding at the end of a scan line.
    const auto rowBytes = size_t(after.width()) * size_t(bytes);
    int top = -1;
    int bottom = -1;
    int left = after.width();
    int right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const uchar *a = before.constScanLine(y);
        const uchar *b = after.constScanLine(y);
        if (std::memcmp(a, b, rowBytes) == 0) {
            continue;
        }
        if (top < 0) {
            top = y;
        }
        bottom = y;
        // Pixels of 32 bits are compared as one word each, without a call per pixel.
        const auto same = [&](int x) {
            return bytes == 4 ? std::memcmp(a + x * 4, b + x * 4, 4) == 0
                              : std::memcmp(a + x * bytes, b + x * bytes, size_t(bytes)) == 0;
        };
        // Only the columns outside those already known to differ need a look.
        int x = 0;
        // With left at 3 and right at 6 from earlier rows, a row differing only at 5 stops at both
        // limits and widens nothing.
        while (x < left && same(x)) {
            ++x;
        }
        left = std::min(left, x);
        x = after.width() - 1;
        while (x > right && same(x)) {
            --x;
        }
        right = std::max(right, x);
    }
    if (top < 0) {
        return {};
    }
    // Both corners are inclusive: left 3 and right 6 make a width of 4.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
