/*
 * Turns the theme's folder icon into a square mask for cutting artwork. A lookup stores the
 * candidate files in a list shared under a mutex; drawing works on its own copy, tries the best
 * file for the side first and falls back to the next when one does not read. On the main thread
 * each draw repeats the lookup, while another thread gets an empty list, and so a null mask, until
 * a lookup has run.
 */
#include "services/icons/FolderSilhouette.h"

#include "model/common/BoundedFile.h"
#include "services/ServicesLog.h"
#include "services/icons/IconTheme.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QThread>

using namespace Qt::StringLiterals;

namespace FolderSilhouette {

namespace {

// The files the main thread found last; IconTheme itself is the main thread's.
QMutex foundLock;
QList<IconFile> found;

// Without an application object this is false, so the stored list is used as it is.
bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

QList<IconFile> themeFiles()
{
    if (onMainThread()) {
        // Comes before the lock below because lookUp takes the same non-recursive mutex and would
        // otherwise deadlock.
        lookUp();
    }
    const QMutexLocker locker(&foundLock);
    return found;
}

// The file that draws `side` pixels best: the first made for that side, else the smallest larger
// one, else the largest, as the theme's icons are drawn.
qsizetype best(const QList<IconFile> &files, int side)
{
    // The largest side the file serves; a drawing may have a range that ends above its nominal
    // side.
    const auto reach
        = [](const IconFile &file) { return file.scalable ? std::max(file.largest, file.side) : file.side; };
    qsizetype covering = -1;
    qsizetype largest = 0;
    for (qsizetype index = 0; index < files.size(); ++index) {
        const IconFile &file = files.at(index);
        if (file.side == 0 || (file.smallest <= side && side <= file.largest)) {
            return index;
        }
        // The strict comparison keeps the earlier file when two sides are equal. With fixed files
        // of 16, 48 and 256 and a side of 100, none matches and 256 is taken; for 300 nothing
        // covers it and 256 wins as the largest.
        if (file.side >= side && (covering < 0 || file.side < files.at(covering).side)) {
            covering = index;
        }
        if (reach(file) > reach(files.at(largest))) {
            largest = index;
        }
    }
    return covering >= 0 ? covering : largest;
}

// The file's picture at most `side` pixels on its longer side; null when it does not read.
QImage picture(const IconFile &file, int side)
{
    const BoundedFile::Result read = BoundedFile::read(file.path, IconFileEngine::largestFile);
    if (!read) {
        qCInfo(lcIcons).noquote() << "A folder icon of the theme was passed over:"
                                  << BoundedFile::reason(read, u"its file "_s + file.path);
        return {};
    }
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(file.path).suffix().toLower().toLatin1());
    if (file.scalable) {
        // A drawing is rendered at the side asked for.
        const QSize natural = reader.size();
        // Fits the drawing's own proportions into the square: 128 × 64 at side 256 becomes 256 ×
        // 128. Without a usable size of its own it fills the square.
        reader.setScaledSize(natural.isValid() && !natural.isEmpty()
                                 ? natural.scaled(side, side, Qt::KeepAspectRatio)
                                 : QSize(side, side));
        return reader.read();
    }
    return PictureDecoder::readWithin(reader, IconFileEngine::largestDecode);
}

} // namespace

void lookUp()
{
    // The search touches the disk, so it finishes before the lock is taken and other threads wait
    // only for the move.
    QList<IconFile> files = IconTheme::files(u"folder"_s, QIcon::themeName(), QIcon::themeSearchPaths(),
                                             QIcon::fallbackSearchPaths());
    const QMutexLocker locker(&foundLock);
    found = std::move(files);
}

QImage mask(int side)
{
    if (side < 1) {
        return {};
    }
    QList<IconFile> files = themeFiles();
    QImage icon;
    // Each file tried leaves this local copy, so the loop ends and the shared list stays whole.
    // best() needs a list that is not empty, which the condition ensures.
    while (icon.isNull() && !files.isEmpty()) {
        const qsizetype chosen = best(files, side);
        icon = picture(files.at(chosen), side);
        files.removeAt(chosen);
    }
    if (icon.isNull()) {
        return {};
    }
    QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull()) {
        return {};
    }
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Smaller pictures are enlarged here too. A 100 × 50 icon at side 64 is drawn 64 × 32,
    // starting 16 pixels down.
    const QSize drawn = icon.size().scaled(side, side, Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn), icon);
    painter.end();
    return shape;
}

} // namespace FolderSilhouette
