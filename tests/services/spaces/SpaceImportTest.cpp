/*
 * Hands SpaceImport::read made-up Space documents and checks its two outcomes: a DomainError whose
 * whole sentence is compared, or a SpacePreview holding the kept widgets, the pictures, what was
 * dropped and the missing applications. The documents are put together as QJsonObject values and
 * turned into bytes just before they are read. Data functions hold the expected results next to
 * their input, so a change of wording or of a limit has to be made there too. The desktop entry
 * written by initTestCase is shared by the tests that look up applications. SpaceImport::reencode
 * is also tested alone, without a document around the picture.
 */
#include "services/spaces/SpaceImport.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/HeicPicture.h"
#include "support/Pictures.h"
#include "support/SpaceFixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace SpaceFixtures;

namespace {

// Repeats one known kind of widget, so a document made from this is judged by its count and
// nothing is left out as unknown.
QJsonArray widgets(int count, const QJsonObject &options = {})
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(widget(u"digitalClock"_s, options));
    }
    return list;
}

// The ids p0, p1 and so on have to differ: a later picture with the same id replaces the earlier,
// and the number of images read would then be smaller than count.
QJsonArray pictures(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(image(u"p%1"_s.arg(i), Pictures::png(Pictures::solid(4, 4, Qt::red))));
    }
    return list;
}

// A valid Space padded with white space to exactly `size` bytes.
QByteArray spaceOfSize(qsizetype size)
{
    QByteArray bytes = SpaceFixtures::bytes(space(u"Padded"_s));
    // JSON allows white space after the document, so only the length changes. The size asked for
    // must not be below that of the bare document, or the padding length would be negative.
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

// Reads the size from the PNG header without decoding the pixels. QImageReader opens the buffer
// itself, and a file it cannot read gives an invalid QSize.
QSize pngSize(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.size();
}

} // namespace

// The check of a Space file from someone else, with the applications of a temporary folder.
class SpaceImportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_apps;

    // The temporary folder is the only place searched for applications, so what is installed on
    // the computer running the test has no influence.
    SpacePreview read(const QByteArray &bytes) { return SpaceImport::read(bytes, { m_apps.path() }); }

private Q_SLOTS:
    // QTest runs this before the first test. No other desktop entry is written, so any other
    // well-formed id counts as missing.
    void initTestCase() { desktopEntry(m_apps.path(), u"org.example.Installed"_s); }

    void refusesTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("sentence");
        // 24 x 1024 x 1024 is 25,165,824 bytes, and this is one more. Both sizes round to 25.2 in
        // decimal megabytes, which is why the sentence shows the same figure twice.
        QTest::newRow("one byte over 24 MiB")
            << spaceOfSize(25'165'825) << u"That Space is 25.2 MB; the largest this opens is 25.2 MB."_s;
        QTest::newRow("not JSON") << "Just some notes."_ba << u"That file isn't a Space, or it is damaged."_s;
        QJsonObject noBlur = space(u"x"_s);
        // QJsonObject is a value, so this is a copy of the nested object. The key is removed from
        // the copy, which then has to be inserted again to change the document.
        QJsonObject look = noBlur.value(u"appearance"_s).toObject();
        look.remove(u"backgroundBlur"_s);
        noBlur.insert(u"appearance"_s, look);
        QTest::newRow("a required key missing")
            << bytes(noBlur) << u"That file isn't a Space, or it is damaged."_s;
        QJsonObject newer = space(u"x"_s);
        newer.insert(u"format"_s, 2);
        QTest::newRow("format 2") << bytes(newer)
                                  << u"That Space was made by a newer version of Halvorn (format 2)."_s;
        // Replaces the 2 inserted above. The earlier row is not affected, because its document was
        // already turned into bytes.
        newer.insert(u"format"_s, 0);
        QTest::newRow("format 0")
            << bytes(newer)
            << u"That Space is in a format this version of Halvorn cannot read (format 0); "
               u"ask whoever made it to save it again."_s;
        // The credential check runs before unknown widgets are left out.
        QTest::newRow("credential in an unknown widget")
            << bytes(space(u"x"_s, { widget(u"holoDeck"_s, { { u"password"_s, u"x"_s } }) }))
            << u"That Space tries to carry a credential (“\u2068password\u2069”). It has not been opened."_s;
        // The match ignores case, yet the sentence quotes the key as the file spells it. The
        // characters U+2068 and U+2069 around it isolate its text direction, so a right-to-left
        // key cannot reorder the sentence.
        QTest::newRow("credential with a capital")
            << bytes(space(u"x"_s, { widget(u"digitalClock"_s, { { u"Password"_s, u"x"_s } }) }))
            << u"That Space tries to carry a credential (“\u2068Password\u2069”). It has not been opened."_s;
        // The key need not equal a credential word to be refused, and the sentence quotes it whole
        // rather than the part that matched.
        QTest::newRow("credential inside a longer key")
            << bytes(space(u"x"_s, { widget(u"digitalClock"_s, { { u"access_token"_s, u"x"_s } }) }))
            << u"That Space tries to carry a credential (“\u2068access_token\u2069”). It has not been opened."_s;
        QTest::newRow("key as a word of its own")
            << bytes(space(u"x"_s, { widget(u"digitalClock"_s, { { u"private-key"_s, u"x"_s } }) }))
            << u"That Space tries to carry a credential (“\u2068private-key\u2069”). It has not been opened."_s;
        // The NUL splits the word in the file, but the expected sentence says token in one piece.
        // A check on the raw key would miss it.
        QTest::newRow("credential with a NUL")
            << bytes(space(u"x"_s,
                           { widget(u"digitalClock"_s, { { u"to"_s + QChar(u'\0') + u"ken"_s, u"x"_s } }) }))
            << u"That Space tries to carry a credential (“\u2068token\u2069”). It has not been opened."_s;
        // One above the limit; readsFilesAtTheLimits covers the 150 that still pass.
        QTest::newRow("151 widgets") << bytes(space(u"x"_s, widgets(151)))
                                     << u"That Space has more than 150 widgets in it."_s;
        // Counted before any is decoded, so unreadable ones count too.
        QJsonArray nine = pictures(8);
        // Makes nine entries of which eight would decode. A count taken after decoding would find
        // 8 and let the file through.
        nine.append(image(u"bad"_s, "not a picture"));
        QTest::newRow("9 pictures") << bytes(space(u"x"_s, {}, nine))
                                    << u"That Space carries more than 8 pictures."_s;
    }
    void refusesTheWholeFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, sentence);
        try {
            read(file);
            // Reached only when read returned a preview. QFAIL records the failure and leaves the
            // function, and an exception of another type is not caught below, so it fails the row
            // as well.
            QFAIL("The file was read.");
        } catch (const DomainError &refusal) {
            QCOMPARE(refusal.message(), sentence);
        }
    }

    // Guards the GIF and TIFF rows of leavesOutBadPicturesAndUnknownWidgets. Those expect the
    // picture to be dropped, and would also pass if the sample were damaged or Qt had no reader
    // for it. Here Qt decodes both samples, so the drop must come from the import's own choice of
    // formats.
    void theSamplePicturesAreWhatTheyClaim()
    {
        // Qt writes no GIF: the GIF row carries one made by hand, which Qt reads.
        QVERIFY(!QImage::fromData(
                     QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="),
                     "GIF")
                     .isNull());
        QVERIFY(
            !QImage::fromData(Pictures::encoded(Pictures::solid(4, 4, Qt::red), "TIFF"), "TIFF").isNull());
    }

    // The passing side of three limits whose failing side is in refusesTheWholeFile_data: 24 MiB
    // to the byte, 150 widgets and 8 pictures. Move both sides together when a limit changes.
    void readsFilesAtTheLimits()
    {
        QCOMPARE(read(spaceOfSize(25'165'824)).space.name, u"Padded"_s);
        QCOMPARE(read(bytes(space(u"x"_s, widgets(150)))).space.widgets.size(), 150);
        QCOMPARE(read(bytes(space(u"x"_s, {}, pictures(8)))).images.size(), 8);
    }

    // The pictures are decoded side by side: each comes back under its own id, and what is left
    // out is listed in the file's order.
    void eachPictureKeepsItsId()
    {
        // Each picture gets its own colour and its own width, from 40 for p0 to 90 for p5, so two
        // results that swapped ids would be noticed.
        const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta };
        QJsonArray list;
        for (qsizetype i = 0; i < colours.size(); ++i) {
            const QImage picture = Pictures::solid(int(40 + 10 * i), 30, colours.at(i));
            list.append(image(u"p%1"_s.arg(i), i % 2 ? Pictures::jpeg(picture) : Pictures::png(picture)));
            // With broken after p1 and big at the end, the list has 6 + 2 = 8 entries, exactly the
            // number allowed. One more colour would have the whole file refused.
            if (i == 1) {
                list.append(image(u"broken"_s, "nope"));
            }
        }
        // One byte over 8 MiB, which is 8,388,608. The picture is dropped for its size and the
        // file is still read.
        list.append(image(u"big"_s, Pictures::pngOfSize(8'388'609)));
        const SpacePreview preview = read(bytes(space(u"x"_s, {}, list)));

        QCOMPARE(preview.dropped,
                 (QStringList { u"a picture that didn't decode as an image"_s, u"a picture over 8.4 MB"_s }));
        QCOMPARE(preview.images.size(), colours.size());
        for (qsizetype i = 0; i < colours.size(); ++i) {
            // Asking for PNG by name also shows that the odd-numbered pictures, which went in as
            // JPEG, came back converted. An id that is absent gives empty bytes, and the size
            // comparison then fails.
            const QImage decoded = QImage::fromData(preview.images.value(u"p%1"_s.arg(i)), "PNG");
            QCOMPARE(decoded.size(), QSize(int(40 + 10 * i), 30));
            const QColor centre = decoded.pixelColor(decoded.rect().center());
            // JPEG is lossy, so each channel may be off by up to 7. The colours differ by far more
            // than that in at least one channel, so a mix-up still shows.
            QVERIFY2(qAbs(centre.red() - colours.at(i).red()) < 8
                         && qAbs(centre.green() - colours.at(i).green()) < 8
                         && qAbs(centre.blue() - colours.at(i).blue()) < 8,
                     qPrintable(u"p%1"_s.arg(i)));
        }
    }

    // A read whose reader gave up ends with no preview, before its pictures.
    void aGivenUpReadEnds()
    {
        // Cancelled before the read begins, so the outcome does not depend on timing.
        Cancellation cancellation;
        cancellation.cancel();
        // Calls SpaceImport::read directly because the helper of this class takes no Cancellation.
        // Eight pictures are within the limit, so the count gives no reason for a refusal.
        QVERIFY_THROWS_EXCEPTION(
            TaskCancelled,
            SpaceImport::read(bytes(space(u"x"_s, {}, pictures(8))), { m_apps.path() }, &cancellation));
    }

    // These documents are accepted and lose only parts. The columns pictures and kept are the
    // numbers of images and widgets that must remain, and dropped is compared with its order.
    void leavesOutBadPicturesAndUnknownWidgets_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("kept");
        const QByteArray png = Pictures::png(Pictures::solid(4, 4, Qt::red));
        QJsonObject broken = image(u"a"_s, png);
        const QString base64 = QString::fromLatin1(png.toBase64());
        // The break falls after 8 characters, between two complete groups of four.
        // QByteArray::fromBase64 skips such characters by default, so the import has to decode
        // strictly for this row to hold.
        broken.insert(u"data"_s, QString(base64.left(8) + u'\n' + base64.mid(8)));
        QTest::newRow("line break in Base64")
            << space(u"x"_s, {}, { broken }) << QStringList { u"a picture that wasn't readable"_s } << 0 << 0;
        QJsonObject unpadded = image(u"a"_s, "ab");
        // The bytes of ab encode to YWI= and the final equals sign is left off here. Base64 that
        // fails gives the message about not being readable; bytes that decode but are no picture
        // give the other one.
        unpadded.insert(u"data"_s, u"YWI"_s);
        QTest::newRow("missing padding") << space(u"x"_s, {}, { unpadded })
                                         << QStringList { u"a picture that wasn't readable"_s } << 0 << 0;
        QTest::newRow("exactly 8 MiB is read")
            << space(u"x"_s, {}, { image(u"a"_s, Pictures::pngOfSize(8'388'608)) }) << QStringList() << 1
            << 0;
        QTest::newRow("one byte more") << space(u"x"_s, {}, { image(u"a"_s, Pictures::pngOfSize(8'388'609)) })
                                       << QStringList { u"a picture over 8.4 MB"_s } << 0 << 0;
        // The same bytes that theSamplePicturesAreWhatTheyClaim decodes. Change both places
        // together, or that check no longer vouches for this row.
        QTest::newRow("GIF") << space(
            u"x"_s, {},
            { image(u"a"_s,
                    QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")) })
                             << QStringList { u"a picture that didn't decode as an image"_s } << 0 << 0;
        QTest::newRow("TIFF") << space(
            u"x"_s, {}, { image(u"a"_s, Pictures::encoded(Pictures::solid(4, 4, Qt::red), "TIFF")) })
                              << QStringList { u"a picture that didn't decode as an image"_s } << 0 << 0;
        // The replaced picture is not reported as dropped: one image remains and the list stays
        // empty.
        QTest::newRow("a later picture with the same id replaces the earlier")
            << space(u"x"_s, {}, { image(u"a"_s, png), image(u"a"_s, png) }) << QStringList() << 1 << 0;
        // Dropped pictures are listed ahead of dropped widgets. Of three widgets only the clock
        // stays, and the two unknown ones read the same once the NUL is gone, which shows that
        // equal entries are not merged.
        QTest::newRow("unknown widgets, pictures first")
            << space(u"x"_s,
                     { widget(u"holoDeck"_s), widget(u"digitalClock"_s),
                       widget(u"holo"_s + QChar(u'\0') + u"Deck"_s) },
                     { image(u"a"_s, "nope") })
            << QStringList { u"a picture that didn't decode as an image"_s,
                             u"an unknown widget (“\u2068holoDeck\u2069”)"_s,
                             u"an unknown widget (“\u2068holoDeck\u2069”)"_s }
            << 0 << 1;
    }
    void leavesOutBadPicturesAndUnknownWidgets()
    {
        QFETCH(QJsonObject, document);
        QFETCH(QStringList, dropped);
        QFETCH(int, pictures);
        QFETCH(int, kept);
        const SpacePreview preview = read(bytes(document));
        QCOMPARE(preview.dropped, dropped);
        QCOMPARE(preview.images.size(), pictures);
        QCOMPARE(preview.space.widgets.size(), kept);
    }

    void cleansWidgetsAndTexts()
    {
        const QString nul(QChar(u'\0'));
        // Of these six options only city is expected to survive. The other values hold an absolute
        // path or a URL: one has its scheme in capitals, and one hides both in a text of two
        // lines.
        QJsonObject launcher = widget(u"appLauncher"_s,
                                      { { u"path"_s, u"/usr/bin/x"_s },
                                        { u"label"_s, u"FILE:x"_s },
                                        { u"steps"_s, u"https://a.example"_s },
                                        { u"endpoint"_s, u"http://a.example/v"_s },
                                        { u"list"_s, u"https://a\n/usr/bin/x"_s },
                                        { u"city"_s, u"Oslo"_s } });
        launcher.insert(u"title"_s, QString(u"Ed"_s + nul + u"itor"_s));
        launcher.insert(u"bundleIdentifier"_s, u"org.example.Installed"_s);
        launcher.insert(u"iconImage"_s, u"icon"_s);
        QJsonObject climbing = widget(u"appLauncher"_s);
        // Joined to the applications folder, this id would point outside it.
        climbing.insert(u"bundleIdentifier"_s, u"../x"_s);
        climbing.insert(u"iconImage"_s, u"icon"_s);
        QJsonObject document = space(u"St"_s + nul + u"udio"_s, { launcher, climbing });
        // A text that is too long is cut rather than refused: 3000 characters go in and the first
        // 2000 come out.
        document.insert(u"author"_s, QString(3000, u'a'));
        // A null counts as no note at all, so the result is nullopt and neither an empty text nor
        // a damaged file.
        document.insert(u"note"_s, QJsonValue::Null);

        const SpacePreview preview = read(bytes(document));
        QCOMPARE(preview.space.name, u"Studio"_s);
        QCOMPARE(preview.space.author, QString(2000, u'a'));
        QCOMPARE(preview.space.note, std::nullopt);
        QCOMPARE(preview.space.widgets.size(), 2);
        const SpaceWidget &first = preview.space.widgets.at(0);
        QCOMPARE(first.title, u"Editor"_s);
        QCOMPARE(first.options, (QMap<QString, QString> { { u"city"_s, u"Oslo"_s } }));
        QCOMPARE(first.bundleIdentifier, u"org.example.Installed"_s);
        QCOMPARE(first.iconImage, u"icon"_s);
        // An id that cannot name a desktop entry is never looked up, and its icon goes with it.
        const SpaceWidget &second = preview.space.widgets.at(1);
        QCOMPARE(second.bundleIdentifier, std::nullopt);
        QCOMPARE(second.iconImage, std::nullopt);
        // The first id is installed and the second was discarded before any lookup, so neither is
        // reported as missing.
        QVERIFY(preview.missingApplications.isEmpty());
    }

    void listsMissingApplicationsOnce()
    {
        const auto naming = [](const QString &kind, const QString &identifier) {
            QJsonObject named = widget(kind);
            named.insert(u"bundleIdentifier"_s, identifier);
            return named;
        };
        // Zed is named twice and listed once, Installed has its desktop entry, and the empty id is
        // passed over. Absent comes before Zed although the file names it later, so the list is
        // sorted and not in file order.
        const SpacePreview preview = read(
            bytes(space(u"x"_s,
                        { naming(u"appLauncher"_s, u"org.example.Zed"_s),
                          naming(u"appLauncher"_s, u"org.example.Installed"_s),
                          naming(u"appLauncher"_s, u""_s), naming(u"holoDeck"_s, u"org.example.Absent"_s),
                          naming(u"appLauncher"_s, u"org.example.Zed"_s) })));
        // Widgets that are then left out are asked about too.
        QCOMPARE(preview.missingApplications,
                 (QStringList { u"org.example.Absent"_s, u"org.example.Zed"_s }));
    }

    void reencodesPicturesUprightAndBounded_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("size");
        // Orientation 6: shown turned a quarter clockwise, so the stored landscape stands upright.
        QTest::newRow("EXIF-turned 4000 x 3000 JPEG")
            << Pictures::jpegWithOrientation(Pictures::solid(4000, 3000, Qt::darkGreen), 6)
            << QSize(768, 1024);
        // The longer side is brought down to 1024 and the other follows: 4000 x 0.256 = 1024 and
        // 3000 x 0.256 = 768. The turned JPEG above gives the same numbers swapped.
        QTest::newRow("4000 x 3000 PNG")
            << Pictures::png(Pictures::solid(4000, 3000, Qt::red)) << QSize(1024, 768);
        // Already within 1024, so it is not enlarged.
        QTest::newRow("300 x 200 keeps its size")
            << Pictures::png(Pictures::solid(300, 200, Qt::red)) << QSize(300, 200);
        QTest::newRow("HEIC") << HeicPicture::encoded(Pictures::solid(64, 32, Qt::blue)) << QSize(64, 32);
    }
    void reencodesPicturesUprightAndBounded()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QSize, size);
        const std::optional<QByteArray> png = SpaceImport::reencode(picture);
        // The optional must hold a value before the lines below dereference it.
        QVERIFY(png);
        // The hexadecimal escape ends before the P, which is no hexadecimal digit, so this is the
        // byte 0x89 followed by the letters PNG.
        QVERIFY(png->startsWith("\x89PNG"));
        QCOMPARE(pngSize(*png), size);
    }
};

QTEST_GUILESS_MAIN(SpaceImportTest)
#include "SpaceImportTest.moc"
