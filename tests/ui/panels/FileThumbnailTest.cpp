/*
 * Checks FileThumbnail against real files: which picture it holds after an answer, how it paints
 * that picture and which answers it ignores. The tests show the view, then change its file or hide
 * it, and follow the answered signal, which also comes for a file that gets no thumbnail.
 */
#include "ui/panels/sections/FileThumbnail.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString picture(const QTemporaryDir &folder, const QString &name, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = folder.filePath(name);
    image.save(path);
    return path;
}

} // namespace

class FileThumbnailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsThumbnailOfShownFile()
    {
        QTemporaryDir folder;
        // Fitted into 64 by 64 the picture keeps its ratio: 100 * 64 / 300 is 21.3, hence 21 rows.
        const QString wide = picture(folder, "wide.png", { 300, 100 }, Qt::red);
        FileThumbnail view(QUrl::fromLocalFile(wide), 32);
        QSignalSpy answered(&view, &FileThumbnail::answered);
        view.setShown(true);
        QVERIFY(answered.wait());
        // Asked at twice the side.
        QCOMPARE(view.thumbnail().size(), QSize(64, 21));

        // A non-square picture sits whole and centred in the square.
        QImage drawn(40, 40, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        // The square spans 4 to 36 and the picture about 10 rows around its middle at 20. So (20,
        // 20) hits the picture, (20, 6) the empty band above it, and (2, 20) lies outside the
        // square.
        view.paint(painter, QPointF(4, 4));
        painter.end();
        QCOMPARE(drawn.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(20, 6).alpha(), 0);
        QCOMPARE(drawn.pixelColor(2, 20).alpha(), 0);

        // Another file without a thumbnail returns to the icon.
        QFile text(folder.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("words");
        text.close();
        view.setUrl(QUrl::fromLocalFile(text.fileName()));
        QVERIFY(answered.wait());
        QVERIFY(view.thumbnail().isNull());
    }

    void dropsAnswerForFileNoLongerShown()
    {
        QTemporaryDir folder;
        const QString first = picture(folder, "first.png", { 2000, 2000 }, Qt::red);
        const QString second = picture(folder, "second.png", { 40, 40 }, Qt::blue);
        FileThumbnail view(QUrl::fromLocalFile(first), 32);
        QSignalSpy answered(&view, &FileThumbnail::answered);
        view.setShown(true);
        // No event loop runs between the two calls, so the first request is still unanswered when
        // the file changes.
        view.setUrl(QUrl::fromLocalFile(second));
        QVERIFY(answered.wait());
        QTest::qWait(300);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(view.thumbnail().pixelColor(5, 5), QColor(Qt::blue));
    }

    // A view that goes out of sight forgets its waiting request: the answer changes nothing.
    void dropsAnswerOnceHidden()
    {
        QTemporaryDir folder;
        const QString large = picture(folder, "large.png", { 2000, 2000 }, Qt::red);
        FileThumbnail view(QUrl::fromLocalFile(large), 32);
        QSignalSpy answered(&view, &FileThumbnail::answered);
        view.setShown(true);
        view.setShown(false);
        // The wait gives false on a timeout, so a passing run takes the whole second.
        QVERIFY(!answered.wait(1000));
        QVERIFY(view.thumbnail().isNull());
    }
};

QTEST_MAIN(FileThumbnailTest)
#include "FileThumbnailTest.moc"
