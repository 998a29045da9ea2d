/*
 * Draws an icon from a list of candidate files, reading them only when a pixmap is asked for.
 * Painting converts the rectangle to device pixels and asks for a pixmap, which comes from a small
 * cache or from the best file that loads. Files that fail are dropped from the list for good, so
 * the sizes reported and isNull() can change after a draw. Size queries look only at what the list
 * says and read no file.
 */
#include "services/icons/IconFileEngine.h"

#include "model/common/BoundedFile.h"
#include "services/ServicesLog.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// How many sizes of one icon are kept drawn.
constexpr qsizetype drawnSizes = 8;

// Whether the file is made for that side: a picture of any size, or one whose folder says so.
bool covers(const IconFile &file, int side)
{
    return file.side == 0 || (file.smallest <= side && side <= file.largest);
}

// The largest side a file draws without enlarging.
int reach(const IconFile &file)
{
    return file.scalable ? std::max(file.largest, file.side) : file.side;
}

// Draws onto a transparent copy, so the opacity scales the picture's own alpha instead of blending
// it with a background.
QImage faded(const QImage &picture)
{
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(0.4);
    painter.drawImage(0, 0, picture);
    painter.end();
    return result;
}

} // namespace

IconFileEngine::IconFileEngine(QString name, QList<IconFile> files)
    : m_name(std::move(name))
    , m_files(std::move(files))
{
}

void IconFileEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // On a device with ratio 2, a 16 × 16 rectangle asks for 32 × 32 pixels, and dividing by the
    // ratio below brings the result back to 16 × 16.
    const QPixmap drawn = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
    if (drawn.isNull()) {
        return;
    }
    QRectF target(QPointF(), QSizeF(drawn.size()) / scale);
    // The pixmap can be smaller than the rectangle, as pictures are not enlarged, so it is centred
    // rather than stretched.
    target.moveCenter(QRectF(rect).center());
    painter->drawPixmap(target, drawn, QRectF(drawn.rect()));
}

QPixmap IconFileEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    if (side <= 0) {
        return {};
    }
    // The mode takes the low 8 bits and the side the rest: side 64 gives 16384 for Normal and
    // 16385 for Disabled. The state is left out because it does not affect the drawing.
    const quint64 key = (quint64(side) << 8) | quint64(mode);
    if (const auto drawn = m_drawn.constFind(key); drawn != m_drawn.cend()) {
        return *drawn;
    }
    QImage picture;
    // Every failed load shortens the list, so this ends with a picture or with no files left;
    // choose() must not be called on an empty list.
    while (picture.isNull() && !m_files.isEmpty()) {
        const qsizetype chosen = choose(side);
        picture = load(m_files.at(chosen), side);
        if (picture.isNull()) {
            // Not asked again: the next best file draws from now on.
            m_files.removeAt(chosen);
        }
    }
    if (picture.isNull()) {
        return {};
    }
    if (mode == QIcon::Disabled) {
        picture = faded(picture);
    }
    // The whole cache is emptied once it holds the limit, counting each pair of side and mode as
    // one entry. Pixmaps already handed out stay valid, since QPixmap shares its data.
    if (m_drawn.size() >= drawnSizes) {
        m_drawn.clear();
    }
    const QPixmap drawn = QPixmap::fromImage(std::move(picture));
    m_drawn.insert(key, drawn);
    return drawn;
}

// Qt asks with the size already in device pixels.
QPixmap IconFileEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal)
{
    return pixmap(size, mode, state);
}

QSize IconFileEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    if (m_files.isEmpty() || side <= 0) {
        return {};
    }
    // With fixed files of 16 and 48, a side of 24 reports 24 because 48 can be shrunk to it, while
    // 64 reports 48, the largest reach.
    int largest = 0;
    for (const IconFile &file : std::as_const(m_files)) {
        if (covers(file, side) || file.side >= side) {
            return QSize(side, side);
        }
        largest = std::max(largest, reach(file));
    }
    return QSize(largest, largest);
}

QList<QSize> IconFileEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const IconFile &file : std::as_const(m_files)) {
        // Files for any size have side 0 and name no size to list; sides shared by several files
        // are listed once.
        if (file.side > 0 && !sizes.contains(QSize(file.side, file.side))) {
            sizes.append(QSize(file.side, file.side));
        }
    }
    return sizes;
}

QIconEngine *IconFileEngine::clone() const
{
    // The copy starts with an empty cache and without the files already dropped here.
    return new IconFileEngine(m_name, m_files);
}

QString IconFileEngine::key() const
{
    return QStringLiteral("HalvornIconFiles");
}

QString IconFileEngine::iconName()
{
    return m_name;
}

bool IconFileEngine::isNull()
{
    return m_files.isEmpty();
}

qsizetype IconFileEngine::choose(int side) const
{
    // Stays -1 until a larger file is seen, which tells "none" from index 0. An exact match
    // returns at once, so the order of the list decides between several.
    qsizetype covering = -1;
    qsizetype largest = 0;
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        const IconFile &file = m_files.at(index);
        if (covers(file, side)) {
            return index;
        }
        if (file.side >= side && (covering < 0 || file.side < m_files.at(covering).side)) {
            covering = index;
        }
        if (reach(file) > reach(m_files.at(largest))) {
            largest = index;
        }
    }
    return covering >= 0 ? covering : largest;
}

QImage IconFileEngine::load(const IconFile &file, int side) const
{
    const BoundedFile::Result read = BoundedFile::read(file.path, largestFile);
    if (!read) {
        qCInfo(lcIcons).noquote() << "An icon was passed over:"
                                  << BoundedFile::reason(read, QStringLiteral("its file ") + file.path);
        return {};
    }
    QBuffer buffer;
    // Decoding works on the bytes already read under the size limit, so the file is not opened a
    // second time; the path gives only the format hint.
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(file.path).suffix().toLower().toLatin1());
    QImage picture;
    if (file.scalable) {
        // A drawing is rendered at the side asked for, never at a size it names itself.
        const QSize natural = reader.size();
        // A drawing of 24 × 48 at side 32 is rendered 16 × 32; one without a usable size is
        // rendered as a full square.
        reader.setScaledSize(natural.isValid() && !natural.isEmpty()
                                 ? natural.scaled(side, side, Qt::KeepAspectRatio)
                                 : QSize(side, side));
        picture = reader.read();
    } else {
        picture = PictureDecoder::readWithin(reader, largestDecode);
        // Only shrinks, so a 16-pixel picture asked for at 32 stays at 16. A null picture measures
        // 0 × 0 and passes through to the check below.
        if (picture.width() > side || picture.height() > side) {
            picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (picture.isNull()) {
        qCInfo(lcIcons).noquote() << "An icon was passed over: its file" << file.path << "does not decode.";
    }
    return picture;
}
