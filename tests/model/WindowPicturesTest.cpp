/*
 * Checks two window picture rules of WindowPlacement: previewSize, which scales a window to a
 * picture 360 wide with a bounded height, and ownPixels, which picks the windows whose picture
 * would show their own content. The latter depends on the windows' frames and state, their
 * stacking order, whether covered windows keep their pixels, and the list of ids to judge. Each
 * data slot supplies the rows for the slot of the same name.
 */
#include "model/windows/WindowPlacement.h"

#include <QTest>

using WindowPlacement::PictureCandidate;

// Which windows get a picture, and its size.
class WindowPicturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewSizes_data();
    void previewSizes();
    void ownPixels_data();
    void ownPixels();
};

void WindowPicturesTest::previewSizes_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QSize>("picture");
    // 360 * 100 / 1000 = 36 is raised to the least height, 80. In the next row 360 * 800 / 400 =
    // 720 is lowered to 300.
    QTest::newRow("wide, raised") << QSizeF(1000, 100) << QSize(360, 80);
    QTest::newRow("tall, lowered") << QSizeF(400, 800) << QSize(360, 300);
    // A window without width has no aspect ratio, yet still gets a valid size.
    QTest::newRow("no width") << QSizeF(0, 50) << QSize(360, 300);
    // 360 * 500 / 700 = 257.14, of which the fraction is dropped.
    QTest::newRow("truncated") << QSizeF(700, 500) << QSize(360, 257);
}

void WindowPicturesTest::previewSizes()
{
    QFETCH(QSizeF, window);
    QFETCH(QSize, picture);
    QCOMPARE(WindowPlacement::previewSize(window), picture);
}

void WindowPicturesTest::ownPixels_data()
{
    QTest::addColumn<QList<PictureCandidate>>("windows");
    QTest::addColumn<QList<quint32>>("stacking");
    QTest::addColumn<bool>("keepsCovered");
    QTest::addColumn<QList<quint32>>("judged");
    QTest::addColumn<QList<quint32>>("pictured");
    // The first two frames overlap in x 200 to 400 and y 100 to 300; the third meets no other.
    const PictureCandidate below { 1, QRectF(0, 0, 400, 300), true, false };
    const PictureCandidate above { 2, QRectF(200, 100, 400, 300), true, false };
    const PictureCandidate apart { 3, QRectF(700, 500, 100, 100), true, false };
    const PictureCandidate minimised { 4, QRectF(0, 0, 400, 300), false, true };
    const PictureCandidate hidden { 5, QRectF(700, 0, 50, 50), false, false };
    const QList<PictureCandidate> all { below, above, apart, minimised, hidden };
    const QList<quint32> every { 1, 2, 3, 4, 5 };
    QTest::newRow("composited: every shown one")
        << all << every << true << every << QList<quint32> { 1, 2, 3 };
    // Stacking runs from bottom to top: 2 comes after 1 and covers it, so 1 drops out.
    QTest::newRow("not composited: uncovered ones")
        << all << every << false << every << QList<quint32> { 2, 3 };
    QTest::newRow("raised: the other is covered")
        << all << QList<quint32> { 2, 1, 3, 4, 5 } << false << every << QList<quint32> { 1, 3 };
    // Both have the same frame and 4 is stacked higher, but a minimised window hides nothing.
    QTest::newRow("minimised ones cover nothing")
        << QList<PictureCandidate> { below, minimised } << QList<quint32> { 1, 4 } << false
        << QList<quint32> { 1, 4 } << QList<quint32> { 1 };
    // Without an order, either of two overlapping windows could be the covered one, so both 1 and
    // 2 are refused.
    QTest::newRow("no stacking: any overlap")
        << all << QList<quint32>() << false << every << QList<quint32> { 3 };
    // The windows not judged still cover those that are; an id not listed is no window.
    QTest::newRow("only those judged, in their order")
        << all << every << false << QList<quint32> { 3, 9, 1, 2 } << QList<quint32> { 3, 2 };
}

void WindowPicturesTest::ownPixels()
{
    QFETCH(QList<PictureCandidate>, windows);
    QFETCH(QList<quint32>, stacking);
    QFETCH(bool, keepsCovered);
    QFETCH(QList<quint32>, judged);
    QFETCH(QList<quint32>, pictured);
    QCOMPARE(WindowPlacement::ownPixels(windows, stacking, keepsCovered, judged), pictured);
}

QTEST_GUILESS_MAIN(WindowPicturesTest)
#include "WindowPicturesTest.moc"
