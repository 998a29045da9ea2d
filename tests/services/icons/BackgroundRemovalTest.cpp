/*
 * Feeds drawn pictures to AppIconService::removingBackground and checks the outcome: a PNG cropped
 * to the subject with transparency around it, or a DomainError with a set sentence. The pictures
 * are painted in memory and then encoded, so the expected size and alpha follow from the drawing
 * itself. One helper decodes the result for pixel checks, the other turns a thrown error into its
 * text.
 */
#include "model/common/DomainError.h"
#include "platform/pictures/SubjectModule.h"
#include "services/icons/AppIconService.h"
#include "support/Pictures.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A disc of `radius` pixels centred on a flat background, as a photograph of one thing would be.
QImage discPicture(QSize size, QPoint centre, int radius, const QColor &background, const QColor &disc)
{
    QImage picture = Pictures::solid(size.width(), size.height(), background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(centre, radius, radius);
    return picture;
}

// An error thrown here isn't caught, so it fails the test instead of passing for an empty picture.
// ARGB32 gives the alpha checks one known layout whatever the PNG decodes to.
QImage removed(const QByteArray &bytes)
{
    return QImage::fromData(AppIconService::removingBackground(bytes), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// Gives an empty string when nothing is thrown, which matches none of the expected sentences, so
// an unexpected success fails the comparison. A null module is passed on as it is.
QString failureOf(const QByteArray &bytes, const SubjectModule *module)
{
    try {
        AppIconService::removingBackground(bytes, module);
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class BackgroundRemovalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discIsCutOut_data();
    void discIsCutOut();
    void cutOutPictureKeepsItsAlpha();
    void failures_data();
    void failures();
};

void BackgroundRemovalTest::discIsCutOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("diameter");

    // The expected diameter is twice the radius: 60 pixels drawn, 120 expected across.
    QTest::newRow("red on grey, PNG") << Pictures::png(
        discPicture({ 300, 240 }, { 140, 130 }, 60, QColor(0xd8, 0xdd, 0xe6), QColor(0xc0, 0x20, 0x20)))
                                      << 120;
    QTest::newRow("dark on white, JPEG")
        << Pictures::jpeg(discPicture({ 320, 320 }, { 160, 160 }, 80, Qt::white, QColor(0x20, 0x30, 0x50)))
        << 160;
    // Decoded to fit 512, so worked out on a 1,024 pixel picture scaled down and back.
    QTest::newRow("large, scaled") << Pictures::png(
        discPicture({ 1000, 800 }, { 500, 400 }, 200, QColor(0x70, 0xa0, 0x70), QColor(0xf0, 0xe0, 0x30)))
                                   << 400;
}

void BackgroundRemovalTest::discIsCutOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, diameter);

    const QImage subject = removed(bytes);

    // Cropped to the disc within 2 pixels, in its own proportions.
    QVERIFY2(qAbs(subject.width() - diameter) <= 2, qPrintable(QString::number(subject.width())));
    QVERIFY2(qAbs(subject.height() - diameter) <= 2, qPrintable(QString::number(subject.height())));
    const int right = subject.width() - 1;
    const int bottom = subject.height() - 1;
    // A square cropped to a disc has corners outside the disc: with radius 60 they lie about 85
    // pixels from the centre.
    for (const QPoint corner : { QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom) }) {
        QCOMPARE(qAlpha(subject.pixel(corner)), 0);
    }
    QCOMPARE(qAlpha(subject.pixel(subject.width() / 2, subject.height() / 2)), 255);
    // Four pixels below the top edge is already inside the disc, so the cut must be fully opaque
    // that close to its border.
    QCOMPARE(qAlpha(subject.pixel(subject.width() / 2, 4)), 255);
}

void BackgroundRemovalTest::cutOutPictureKeepsItsAlpha()
{
    // Already on transparency: the picture's own alpha is the subject, half-transparent pixels
    // included.
    QImage picture = Pictures::solid(200, 200, Qt::transparent);
    {
        // The painter's scope ends before the picture is encoded, which finishes the painting
        // first.
        QPainter painter(&picture);
        painter.fillRect(50, 60, 100, 80, QColor(0, 0, 255));
        // Source replaces the pixels. The default mode would blend the half-transparent blue over
        // opaque blue and leave alpha at 255.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(50, 60, 10, 80, QColor(0, 0, 255, 128));
    }

    const QImage subject = removed(Pictures::png(picture));

    QCOMPARE(subject.size(), QSize(100, 80));
    QCOMPARE(qAlpha(subject.pixel(50, 40)), 255);
    // Column 5 lies in the 10 pixel half-transparent strip; one step of rounding is allowed.
    QVERIFY(qAbs(qAlpha(subject.pixel(5, 40)) - 128) <= 1);
}

void BackgroundRemovalTest::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<QString>("sentence");

    const QByteArray disc = Pictures::png(discPicture({ 200, 200 }, { 100, 100 }, 50, Qt::white, Qt::black));
    const QString noSubject
        = u"No subject was found in that picture. Background removal needs something in front of a background — a photograph of one thing works best."_s;
    // One flat colour has nothing in front of a background, so it ends in the same sentence as a
    // picture with no visible pixel.
    QTest::newRow("blank") << Pictures::png(Pictures::solid(300, 200, QColor(0x40, 0x80, 0xc0))) << true
                           << noSubject;
    QTest::newRow("fully transparent")
        << Pictures::png(Pictures::solid(300, 200, Qt::transparent)) << true << noSubject;
    QTest::newRow("without the module")
        << disc << false << u"The subject of that picture couldn't be worked out."_s;
    QTest::newRow("not a picture") << "plain text"_ba << true << u"That file couldn't be read as an image."_s;
}

void BackgroundRemovalTest::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, withModule);
    QFETCH(QString, sentence);

    const SubjectModule *module = withModule ? SubjectModule::load() : nullptr;
    // Stops here if loading gave null; otherwise the row would go on to test the case without a
    // module.
    QVERIFY(!withModule || module);
    QCOMPARE(failureOf(bytes, module), sentence);
}

QTEST_GUILESS_MAIN(BackgroundRemovalTest)
#include "BackgroundRemovalTest.moc"
