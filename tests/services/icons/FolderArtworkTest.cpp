/*
 * Checks how pictures are cut to the shape of the theme's folder icon, and how library artwork is
 * decoded, cached and refused. initTestCase installs a fixture theme, writes a small library of
 * pictures and creates the delivery object that the FolderArtwork instances share. The compose
 * tests hand bytes straight to FolderIconService, while the artwork tests go through a
 * FolderArtwork with catalog entries built by hand. The icon theme is state of the whole process,
 * so a test that switches it has to put the fixture theme back for those that follow.
 */
#include "services/icons/FolderArtwork.h"

#include "model/common/DomainError.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconService.h"
#include "support/Files.h"
#include "support/FolderShapeTheme.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/Pictures.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Decodes the PNG that compose returns, so the pixels checked are those that were really encoded.
// A DomainError passes on to the caller.
QImage composed(const QByteArray &bytes, bool allowingWebP, qint64 side)
{
    return QImage::fromData(FolderIconService::compose(bytes, allowingWebP, side), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// An empty result means that compose succeeded; the data rows for accepted types rely on this.
QString composeFailure(const QByteArray &bytes, bool allowingWebP, qint64 side)
{
    try {
        FolderIconService::compose(bytes, allowingWebP, side);
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

// The name is the id in capitals, which is why the failure sentences quote “GONE” for the id
// "gone". No digest is set, and that makes the entry count as shipped instead of remote.
FolderIconEntry shippedEntry(const QString &id, const QString &file, bool folderRendered)
{
    FolderIconEntry entry;
    entry.id = id;
    entry.name = id.toUpper();
    entry.category = u"c"_s;
    entry.collection = u"K"_s;
    entry.file = file;
    if (folderRendered) {
        entry.rendering = FolderIconCatalog::folderRendering;
    }
    return entry;
}

// Takes any callable and drops its result; as with composeFailure, an empty string means nothing
// was thrown.
template<typename Call>
QString artworkFailure(Call call)
{
    try {
        call();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// The folder composer and the artwork decoder over a fixture library in a temporary folder.
class FolderArtworkTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    ManualClock m_clock;
    QNetworkAccessManager m_network;
    HttpsTestServer m_server;
    // Declared last so that it is destroyed first, before the clock and the network manager it was
    // given.
    std::unique_ptr<FolderIconDelivery> m_delivery;

    QString library() const { return m_folder.filePath(u"FolderIcons"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // Composing needs a folder shape from the current theme, so the theme has to be in place
        // before any picture is composed.
        QVERIFY(FolderShapeTheme::use(m_folder.filePath(u"icons"_s)));
        QVERIFY(
            writeFile(library() + u"/Icons/badge.png"_s, Pictures::png(Pictures::solid(400, 200, Qt::blue))));
        QVERIFY(
            writeFile(library() + u"/Posters/sky.png"_s, Pictures::png(Pictures::solid(300, 300, Qt::cyan))));
        QVERIFY(writeFile(library() + u"/Posters/sky.webp"_s,
                          Pictures::encoded(Pictures::solid(300, 300, Qt::cyan), "WEBP")));
        // The file exists but holds text, which separates a failed decode from a missing file.
        QVERIFY(writeFile(library() + u"/Posters/broken.png"_s, "not a picture"));
        m_delivery = std::make_unique<FolderIconDelivery>(m_folder.filePath(u"cache"_s), m_server.url(u"/"_s),
                                                          m_clock, m_network);
    }

    void composeCoversAndCutsToTheFolder()
    {
        // Four bands across 100 × 50: at 512 it is drawn 1,024 × 512 at x = -256, so the outer
        // bands are cut off and the two middle ones fill the icon.
        const QImage wide = Pictures::bands(100, 50, { Qt::red, Qt::green, Qt::blue, Qt::yellow });
        const QImage icon = composed(Pictures::png(wide), false, 512);

        QCOMPARE(icon.size(), QSize(512, 512));
        // Each band is 256 wide once drawn. Column 128 of the icon is column 128 + 256 = 384 of
        // the drawing, in the second band (green); column 384 is 640, in the third (blue). Columns
        // 40 and 470 fall at 296 and 726, still in those two bands, so the outer red and yellow
        // don't reach in.
        QCOMPARE(icon.pixel(128, 300), qRgb(0, 255, 0));
        QCOMPARE(icon.pixel(384, 300), qRgb(0, 0, 255));
        QCOMPARE(icon.pixel(40, 300), qRgb(0, 255, 0));
        QCOMPARE(icon.pixel(470, 300), qRgb(0, 0, 255));
        // Kept where the theme's folder icon is opaque, half where it is half transparent, and
        // nowhere else; the icon's own colours are not drawn.
        const auto scaled = [](const QRect &shape) { return QRect(shape.topLeft() * 8, shape.size() * 8); };
        // The shape's rectangles are given for a 64-pixel icon, and 64 × 8 = 512.
        const QRect body = scaled(FolderShapeTheme::body);
        const QRect band = scaled(FolderShapeTheme::band);
        // Steps of 7 sample 74 × 74 points, and since 7 doesn't divide 8 they fall at varying
        // offsets within the scaled theme pixels.
        for (int y = 0; y < 512; y += 7) {
            for (int x = 0; x < 512; x += 7) {
                const QPoint at(x, y);
                const int alpha = qAlpha(icon.pixel(at));
                // Points within 8 pixels of a border, one theme pixel, are left unchecked because
                // scaling blends the alpha there. The body is tested first, so it decides where
                // body and band overlap.
                if (body.adjusted(8, 8, -8, -8).contains(at)) {
                    QCOMPARE(alpha, 255);
                    // Green and blue bands, blended where they meet; never the icon's own red.
                    QCOMPARE(qRed(icon.pixel(at)), 0);
                } else if (band.adjusted(8, 8, -8, -8).contains(at)) {
                    // Half of 255 is about 128; the range of three either side allows for rounding
                    // in scaling and blending.
                    QVERIFY2(alpha >= 125 && alpha <= 131, qPrintable(QString::number(alpha)));
                } else if (!body.united(band).adjusted(-8, -8, 8, 8).contains(at)) {
                    QCOMPARE(alpha, 0);
                }
            }
        }
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(400, 90)), 0);
        QCOMPARE(qAlpha(icon.pixel(511, 511)), 0);
    }

    // Whatever the theme, its own folder is the shape; a theme without one gives none.
    void composeFollowsTheTheme()
    {
        QImage round = Pictures::solid(64, 64, Qt::transparent);
        {
            // The inner scope ends the painter before the image is handed on, as a QImage
            // shouldn't be used elsewhere while it is still being painted.
            QPainter painter(&round);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRect(0, 0, 64, 64));
        }
        QVERIFY(FolderShapeTheme::use(m_folder.filePath(u"round-icons"_s), u"Round"_s, round));
        const QByteArray red = Pictures::png(Pictures::solid(100, 100, Qt::red));
        const QImage icon = composed(red, false, 512);
        // The shape was drawn in black, but the picture's red shows: only the alpha of the theme's
        // icon is used.
        QCOMPARE(icon.pixel(256, 256), qRgb(255, 0, 0));
        // The circle has radius 256 around (256, 256) at this size. This point is 236 from the
        // centre, so it is inside; (40, 100) is about 266 away, so it is cut off.
        QCOMPARE(qAlpha(icon.pixel(256, 20)), 255);
        QCOMPARE(qAlpha(icon.pixel(40, 100)), 0);

        QVERIFY(QDir().mkpath(m_folder.filePath(u"bare-icons/Bare"_s)));
        // The theme is valid and names a directory, but no icon file is ever put there, so looking
        // up a folder icon finds nothing.
        QVERIFY(writeFile(m_folder.filePath(u"bare-icons/Bare/index.theme"_s),
                          "[Icon Theme]\nName=Bare\nDirectories=64x64/places\n\n[64x64/places]\nSize=64\n"));
        QIcon::setThemeSearchPaths({ m_folder.filePath(u"bare-icons"_s) });
        QIcon::setThemeName(u"Bare"_s);
        QCOMPARE(composeFailure(red, false, 512),
                 u"The desktop's icon theme didn't provide a folder shape to use."_s);
        // Later tests compose folder icons too and need the fixture theme again.
        QVERIFY(FolderShapeTheme::use(m_folder.filePath(u"icons"_s)));
    }

    void composeTakesOnlyItsTypes_data()
    {
        // Each row gives the input and the expected sentence; an empty sentence means the picture
        // is accepted.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("allowingWebP");
        QTest::addColumn<qint64>("side");
        QTest::addColumn<QString>("sentence");

        const QImage picture = Pictures::solid(40, 40, Qt::magenta);
        const QString unreadable = u"That file couldn't be read as an image."_s;
        QTest::newRow("PNG") << Pictures::png(picture) << false << qint64(64) << QString();
        QTest::newRow("JPEG") << Pictures::jpeg(picture) << false << qint64(64) << QString();
        QTest::newRow("WebP allowed")
            << Pictures::encoded(picture, "WEBP") << true << qint64(64) << QString();
        QTest::newRow("WebP not allowed")
            << Pictures::encoded(picture, "WEBP") << false << qint64(64) << unreadable;
        // Qt writes no GIF: a one-pixel one, byte by byte.
        const QByteArray gif = QByteArray::fromHex(
            "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
        // WebP is allowed in this row and the next two, which shows that the flag lets in WebP and
        // not other types.
        QTest::newRow("GIF") << gif << true << qint64(64) << unreadable;
        QTest::newRow("TIFF") << Pictures::encoded(picture, "TIFF") << true << qint64(64) << unreadable;
        QTest::newRow("text") << "plain words"_ba << true << qint64(64) << unreadable;
        // 60 bytes reach past the PNG signature (8) and its IHDR chunk (25), so the type is
        // recognised and decoding fails instead. That is why the sentence differs from the one for
        // an unknown type.
        QTest::newRow("truncated PNG")
            << Pictures::png(picture).left(60) << false << qint64(64) << u"That image couldn't be decoded."_s;
        QTest::newRow("side 0") << Pictures::png(picture) << false << qint64(0)
                                << u"That image couldn't be shaped into a folder icon."_s;
        // One past the largest side, to pin the upper limit; the row above does the same for zero.
        QTest::newRow("side too large")
            << Pictures::png(picture) << false << qint64(FolderIconService::largestSide + 1)
            << u"That image couldn't be shaped into a folder icon."_s;
    }
    void composeTakesOnlyItsTypes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, allowingWebP);
        QFETCH(qint64, side);
        QFETCH(QString, sentence);
        // A missing image plugin would give empty bytes, and a row that expects a refusal could
        // then pass for the wrong reason.
        QVERIFY2(!bytes.isEmpty(), "the encoder for this type is missing");
        QCOMPARE(composeFailure(bytes, allowingWebP, side), sentence);
    }

    void thumbnailsAreDecodedOncePerSize()
    {
        FolderArtwork artwork(library(), *m_delivery);
        const FolderIconEntry badge = shippedEntry(u"badge"_s, u"Icons/badge.png"_s, false);

        // Eight callers at once: one decodes, the others get its image.
        QList<QFuture<QImage>> calls;
        // The calls share `artwork` by reference, so they must all finish before it goes out of
        // scope; the result() calls below wait for each of them.
        for (int i = 0; i < 8; ++i) {
            calls.append(QtConcurrent::run([&artwork, badge] { return artwork.image(badge, 192); }));
        }
        const QImage first = calls.first().result();
        for (const QFuture<QImage> &call : calls) {
            // Copies of a QImage share one cache key, while two separate decodes would have
            // different ones. Equal keys therefore prove a single decode.
            QCOMPARE(call.result().cacheKey(), first.cacheKey());
        }
        // The 400 × 200 badge is fitted to its longest side: 192 wide gives 96 high.
        QCOMPARE(first.size(), QSize(192, 96));

        // Another size is another entry; both stay.
        const QImage large = artwork.image(badge, 512);
        // 512 is more than the picture has, and it isn't enlarged.
        QCOMPARE(large.size(), QSize(400, 200));
        QVERIFY(large.cacheKey() != first.cacheKey());
        QCOMPARE(artwork.image(badge, 192).cacheKey(), first.cacheKey());
        QCOMPARE(artwork.image(badge, 512).cacheKey(), large.cacheKey());
    }

    void folderRenderedArtworkIsSquare()
    {
        FolderArtwork artwork(library(), *m_delivery);
        for (const QString &file : { u"Posters/sky.png"_s, u"Posters/sky.webp"_s }) {
            // The last four characters, ".png" or "webp", give the two files different ids, so one
            // can't be answered with the other's image.
            const FolderIconEntry sky = shippedEntry(u"sky"_s + file.right(4), file, true);
            const QImage thumbnail = artwork.image(sky, 192);
            QCOMPARE(thumbnail.size(), QSize(192, 192));
            // The corner lies outside the folder shape, so a transparent pixel shows that the
            // poster was composed and not merely scaled.
            QCOMPARE(qAlpha(thumbnail.pixel(0, 0)), 0);
            // WebP is lossy: within a step of cyan.
            const QRgb middle = thumbnail.pixel(96, 120);
            QVERIFY(qRed(middle) <= 2 && qGreen(middle) >= 253 && qBlue(middle) >= 253
                    && qAlpha(middle) == 255);
            QCOMPARE(artwork.iconForApplying(sky).size(), QSize(512, 512));
        }
        // Without rendering, the full artwork.
        QCOMPARE(artwork.iconForApplying(shippedEntry(u"badge"_s, u"Icons/badge.png"_s, false)).size(),
                 QSize(400, 200));
    }

    void shippedLibraryIsFoundAndDecodes()
    {
        // Run from the build, the program finds the library of the source tree.
        const QString shipped = FolderArtwork::shippedLibrary();
        QVERIFY(!shipped.isEmpty());
        const FolderIconCatalog catalog = FolderIconCatalog::load(shipped);
        FolderArtwork artwork(shipped, *m_delivery);
        for (const FolderIconEntry &entry : catalog.icons) {
            // The id is the failure message, so a picture that doesn't decode can be found at
            // once.
            QVERIFY2(!artwork.image(entry, 192).isNull(), qPrintable(entry.id));
        }
    }

    void failures()
    {
        FolderArtwork artwork(library(), *m_delivery);
        const FolderIconEntry missing = shippedEntry(u"gone"_s, u"Icons/gone.png"_s, false);
        // Delivery reports a shipped entry as available without its file being there, so the
        // failures below come from reading the library and not from a download.
        QVERIFY(m_delivery->isAvailable(missing));
        QCOMPARE(artworkFailure([&] { artwork.image(missing, 192); }),
                 u"“\u2068GONE\u2069” is missing from this build."_s);
        // The same missing file gives another sentence when it is read for applying than when a
        // thumbnail is asked for.
        QCOMPARE(artworkFailure([&] { artwork.iconForApplying(missing); }),
                 u"“\u2068GONE\u2069” couldn't be read."_s);
        const FolderIconEntry missingFolder = shippedEntry(u"gone-folder"_s, u"Posters/gone.png"_s, true);
        // Folder-rendered artwork reports a missing file as unreadable even for a thumbnail,
        // unlike the plain entry above.
        QCOMPARE(artworkFailure([&] { artwork.image(missingFolder, 192); }),
                 u"“\u2068GONE-FOLDER\u2069” couldn't be read."_s);
        const FolderIconEntry broken = shippedEntry(u"broken"_s, u"Posters/broken.png"_s, true);
        // Here the file can be read, so the composer's own sentence comes through.
        QCOMPARE(artworkFailure([&] { artwork.image(broken, 192); }),
                 u"That file couldn't be read as an image."_s);

        FolderArtwork noLibrary(QString(), *m_delivery);
        QCOMPARE(artworkFailure([&] { noLibrary.image(missing, 192); }), u"This build has no resources."_s);

        // Remote artwork not yet downloaded: refused, and nothing is sent for it.
        FolderIconEntry remote = shippedEntry(u"remote"_s, u"Posters/remote.webp"_s, true);
        // The digest is what marks the entry as remote; both calls then ask for a download first
        // and don't report a missing file.
        remote.digest = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;
        const QString notDownloaded = u"This folder icon hasn't been downloaded yet."_s;
        QCOMPARE(artworkFailure([&] { artwork.iconForApplying(remote); }), notDownloaded);
        QCOMPARE(artworkFailure([&] { artwork.image(remote, 192); }), notDownloaded);
        // Runs the event loop long enough for a request started by mistake to reach the local
        // server; without the wait, an empty list would prove little.
        QTest::qWait(100);
        QVERIFY(m_server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(FolderArtworkTest)
#include "FolderArtworkTest.moc"
