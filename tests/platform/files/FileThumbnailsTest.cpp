/*
 * Checks thumbnail making against real files in a temporary folder that each test creates for
 * itself. Pictures are decoded and scaled, while a document that is no picture can only get its
 * thumbnail from a cache folder, which the tests fill with entries they forge. The last test puts
 * a FIFO where a picture or cache entry is expected and runs the read on another thread, so that a
 * read which blocks fails the test and does not hang it.
 */
#include "platform/files/FileThumbnails.h"

#include "platform/files/PhotoLibrary.h"
#include "support/Files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage filled(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Writes a cache entry the way the desktop's thumbnailers do.
void writeCacheEntry(const QString &cache, const QString &file, const QImage &image, qint64 mtime)
{
    // The percent-encoded URI serves twice: its MD5 names the entry, and its text is stored
    // inside. The same file therefore always maps to the same entry, and a second write replaces
    // the first.
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    const QString name
        = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
    QDir().mkpath(cache + "/normal");
    QImage entry = image;
    entry.setText("Thumb::URI", QString::fromLatin1(uri));
    entry.setText("Thumb::MTime", QString::number(mtime));
    QVERIFY(entry.save(cache + "/normal/" + name, "png"));
}

// Whether `read` ends within a while on its own; a read left waiting on the FIFO is let go by
// a writer that opens and closes it, so that the test can end.
bool endsAtOnce(const std::function<QImage()> &read, const QString &fifo)
{
    // The explicit async policy forces a separate thread; a deferred call would not start until
    // waited for, and wait_for would never report it ready.
    auto running = std::async(std::launch::async, read);
    const bool ended = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) {
        // With O_NONBLOCK this open fails at once when nobody is reading the FIFO, so the rescue
        // cannot block either. If a reader is waiting, the open lets it proceed and the close
        // gives it end of file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    running.wait();
    return ended;
}

} // namespace

class FileThumbnailsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesPicturesToFit()
    {
        QTemporaryDir folder;
        const QString wide = folder.filePath("wide.png");
        QVERIFY(filled(400, 200, Qt::blue).save(wide));
        const QImage thumbnail = FileThumbnails::make(wide, 64, folder.filePath("cache"));
        // The longer side sets the scale: 400 shrinks to 64, a factor of 0.16, so 200 becomes 32.
        QCOMPARE(thumbnail.size(), QSize(64, 32));
        QCOMPARE(thumbnail.pixelColor(10, 10), QColor(Qt::blue));

        const QString small = folder.filePath("small.png");
        QVERIFY(filled(16, 16, Qt::red).save(small));
        // A picture that already fits keeps its size and is not scaled up.
        QCOMPARE(FileThumbnails::make(small, 64, folder.filePath("cache")).size(), QSize(16, 16));
    }

    void givesNothingWithoutPicture()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("notes.txt"), "plain text"));
        QVERIFY(FileThumbnails::make(folder.filePath("notes.txt"), 64, folder.filePath("cache")).isNull());
        QVERIFY(FileThumbnails::make(folder.filePath("gone.png"), 64, folder.filePath("cache")).isNull());
        QVERIFY(FileThumbnails::make(folder.path(), 64, folder.filePath("cache")).isNull());
    }

    void usesCurrentCacheEntry()
    {
        QTemporaryDir folder;
        const QString cache = folder.filePath("cache");
        const QString document = folder.filePath("report.pdf");
        QVERIFY(writeFile(document, "%PDF-1.4 not really"));
        const qint64 mtime = QFileInfo(document).lastModified().toSecsSinceEpoch();

        // Ten seconds off is enough to make the entry stale. The document has no decodable picture
        // to fall back on, so the result is null.
        writeCacheEntry(cache, document, filled(128, 128, Qt::green), mtime - 10);
        QVERIFY2(FileThumbnails::make(document, 64, cache).isNull(), "an entry of an older version");

        writeCacheEntry(cache, document, filled(128, 128, Qt::green), mtime);
        const QImage thumbnail = FileThumbnails::make(document, 64, cache);
        QCOMPARE(thumbnail.size(), QSize(64, 64));
        QCOMPARE(thumbnail.pixelColor(5, 5), QColor(Qt::green));
    }

    // Whatever stands where a picture or a cache entry should be, the worker that asks is never
    // held by it.
    void aFifoGivesNothingAtOnce_data()
    {
        QTest::addColumn<bool>("asCacheEntry");
        QTest::newRow("in the thumbnail cache") << true;
        QTest::newRow("as the picture") << false;
    }
    void aFifoGivesNothingAtOnce()
    {
        QFETCH(bool, asCacheEntry);
        QTemporaryDir folder;
        const QString cache = folder.filePath("cache");
        const QString document = folder.filePath("report.pdf");
        QVERIFY(writeFile(document, "%PDF-1.4 not really"));
        // Needed in both cases, as it also creates the folder that the FIFO goes into.
        writeCacheEntry(cache, document, filled(128, 128, Qt::green), 0);
        const QByteArray uri = QUrl::fromLocalFile(document).toEncoded();
        const QString entry = cache + "/normal/"
            + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
        const QString fifo = asCacheEntry ? entry : folder.filePath("photo.png");
        // mkfifo fails if the path exists, so the regular entry has to go first.
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        const auto read = [&] {
            return asCacheEntry ? FileThumbnails::make(document, 64, cache)
                                : PhotoLibrary::coverImage(fifo, QSize(64, 64));
        };
        QVERIFY(endsAtOnce(read, fifo));
        // This repeat runs without a time limit, and is reached only once the first read has ended
        // by itself.
        QVERIFY(read().isNull());
    }
};

QTEST_GUILESS_MAIN(FileThumbnailsTest)
#include "FileThumbnailsTest.moc"
