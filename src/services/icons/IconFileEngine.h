#pragma once

#include <QHash>
#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QString>

// One picture file an icon may be drawn from.
struct IconFile
{
    QString path;
    // The side in pixels it is drawn for; 0 for a picture of any size.
    int side = 0;
    // The sides it is made for, as its folder says.
    int smallest = 0;
    int largest = 0;
    // A drawing (SVG), rendered at the side asked for.
    bool scalable = false;

    bool operator==(const IconFile &) const = default;
};

// An icon drawn from picture files that nobody vouches for (an icon theme, a desktop entry's
// icon): each file is read through BoundedFile only when a size is asked for, so a FIFO, a device
// or a huge file put in its place is passed over at once, and decoded within an allocation limit.
// A file that cannot be read is left out and the next best drawn. Main thread.
class IconFileEngine : public QIconEngine
{
public:
    // Largest file read, and largest picture decoded, for one icon.
    static constexpr qint64 largestFile = 2 * 1024 * 1024;
    static constexpr qint64 largestDecode = 2048LL * 2048 * 4;

    IconFileEngine(QString name, QList<IconFile> files);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    QString iconName() override;
    bool isNull() override;

private:
    // The file that draws `side` pixels best: the first made for that side, else the smallest
    // larger one, else the largest.
    qsizetype choose(int side) const;
    // The picture of that file at most `side` pixels on its longer side; null when it cannot be
    // read or decoded.
    QImage load(const IconFile &file, int side) const;

    QString m_name;
    QList<IconFile> m_files;
    QHash<quint64, QPixmap> m_drawn;
};
