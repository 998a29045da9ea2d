#pragma once

#include <QIconEngine>
#include <QMap>
#include <QString>

// An icon drawn from PNG files, one for each side in pixels, each read only when a size is asked
// for and read as PNG alone. Qt's own icon of files asks every picture format's plugin whether it
// knows each file, which maps all of those plugins and the libraries behind them.
class PngIconEngine : public QIconEngine
{
public:
    // Largest file read for one side; an icon's PNG is far smaller.
    static constexpr qint64 largestFile = 2 * 1024 * 1024;

    // files: the file of each side, in pixels.
    explicit PngIconEngine(QMap<int, QString> files);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    // The file of the smallest side that covers `side`, else of the largest.
    QString fileFor(int side) const;

    QMap<int, QString> m_files;
};
