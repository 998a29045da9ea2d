/*
 * Checks how a Space is written to a file and read back, including what is refused and what a
 * failed write says. Writing is compared with two fixed documents byte for byte, one with the
 * optional fields set and one without. The reading checks share one readable document: each row
 * replaces a single piece of it and then expects either a Space or a DecodingError. The slots keep
 * their files in a temporary folder of their own, which is removed when the slot ends.
 */
#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/configuration/DockConfiguration.h"
#include "model/spaces/Space.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Makes Space a meta type, so that a whole Space can be a column of a test table.
Q_DECLARE_METATYPE(Space)

namespace {

// A Space with a value in every optional field.
Space spaceWithEveryField()
{
    // Spacing, blur and dim are not set here, so the 7, 12 and 0.2 in the expected bytes are the
    // defaults of the model.
    Space space;
    space.name = u"Evening"_s;
    space.author = u"Ana"_s;
    space.note = u"Calm"_s;
    space.appearance.style = u"white"_s;
    space.appearance.monochrome = true;
    space.appearance.tiles = false;
    space.appearance.tileBorders = true;
    space.appearance.scale = 1.25;
    space.appearance.position = u"top"_s;
    space.appearance.alignment = u"left"_s;
    space.appearance.edgeGap = 12;
    space.appearance.appIconStyle = u"dark"_s;
    space.appearance.backgroundImage = u"bg"_s;
    // The options are given as b, then a, and are expected as a, then b: the written order is that
    // of the keys, not of insertion. The icon names a picture that is not in the list of images,
    // and the writer keeps the name all the same.
    space.widgets.append({ u"launcher"_s,
                           u"Editor"_s,
                           { { u"b"_s, u"2"_s }, { u"a"_s, u"1"_s } },
                           u"org.example.Editor"_s,
                           u"icon"_s });
    // The slash in the data is there to exercise the escaping, since the writer turns it into a
    // backslash and a slash.
    space.images.append({ u"bg"_s, u"iVBO/+=="_s });
    return space;
}

// The exact layout is part of the check: keys in alphabetical order, two spaces of indent, a space
// on both sides of each colon and no line break at the end. The string is raw, so the backslash in
// the picture's data really stands in the file. A new field in the model must be added here in its
// alphabetical place.
const QByteArray spaceWithEveryFieldBytes = R"({
  "appearance" : {
    "alignment" : "left",
    "appIconStyle" : "dark",
    "backgroundBlur" : 12,
    "backgroundDim" : 0.2,
    "backgroundImage" : "bg",
    "edgeGap" : 12,
    "monochrome" : true,
    "position" : "top",
    "scale" : 1.25,
    "spacing" : 7,
    "style" : "white",
    "tileBorders" : true,
    "tiles" : false
  },
  "author" : "Ana",
  "format" : 1,
  "images" : [
    {
      "data" : "iVBO\/+==",
      "id" : "bg"
    }
  ],
  "name" : "Evening",
  "note" : "Calm",
  "widgets" : [
    {
      "bundleIdentifier" : "org.example.Editor",
      "iconImage" : "icon",
      "kind" : "launcher",
      "options" : {
        "a" : "1",
        "b" : "2"
      },
      "title" : "Editor"
    }
  ]
})"_ba;

// No optional field, no widget and no picture: the arrays stay, the optional keys go.
const QByteArray spaceWithNoFieldBytes = R"({
  "appearance" : {
    "alignment" : "center",
    "appIconStyle" : "default",
    "backgroundBlur" : 12,
    "backgroundDim" : 0.2,
    "edgeGap" : 8,
    "monochrome" : false,
    "position" : "bottom",
    "scale" : 1,
    "spacing" : 7,
    "style" : "darkGlass",
    "tiles" : true
  },
  "format" : 1,
  "images" : [

  ],
  "name" : "",
  "widgets" : [

  ]
})"_ba;

// A document to break one part of at a time.
const QByteArray readableSpace = R"({
  "format" : 1, "name" : "Evening", "author" : "Ana",
  "appearance" : { "style" : "white", "monochrome" : false, "tiles" : true, "scale" : 1,
                   "spacing" : 7, "position" : "bottom", "alignment" : "center", "edgeGap" : 8,
                   "appIconStyle" : "default", "backgroundBlur" : 12, "backgroundDim" : 0.2 },
  "widgets" : [ { "kind" : "clock", "title" : "", "options" : { "style" : "analog" } } ],
  "images" : [ { "id" : "bg", "data" : "not Base64 at all" } ]
})"_ba;

} // namespace

class SpaceDocumentTest : public QObject
{
    Q_OBJECT

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty bytes, which match neither expected
        // document, so the comparison fails in the caller.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void writesTheDocumentByteForByte_data()
    {
        QTest::addColumn<Space>("space");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("every optional field") << spaceWithEveryField() << spaceWithEveryFieldBytes;
        // A Space as constructed is already writable: its name is an empty string that stays in
        // the document, while author, note and tileBorders are left out.
        QTest::newRow("no optional field") << Space() << spaceWithNoFieldBytes;
    }

    // Written, read back and written again, a Space is the same value and the same bytes.
    void writesTheDocumentByteForByte()
    {
        QFETCH(Space, space);
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Evening.halvornspace"_s);
        SpaceDocument::write(space, path);
        QCOMPARE(read(path), bytes);
        // Read from the expected bytes rather than from the file, so reading is checked apart from
        // writing.
        const Space back = Space::fromJson(bytes);
        QVERIFY(back == space);
        // The second write goes to the same path and must replace the first file completely.
        SpaceDocument::write(back, path);
        QCOMPARE(read(path), bytes);
    }

    void readsWhatTheFormatAllows_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // An optional key that is null counts as absent.
        QTest::newRow("author null") << R"("author" : "Ana")"_ba
                                     << R"("author" : null)"_ba;
        // Unknown keys are skipped at the top and inside a widget, whatever the type of their
        // value.
        QTest::newRow("unknown top-level key") << R"("format" : 1)"_ba
                                               << R"("format" : 1, "theme" : [1])"_ba;
        QTest::newRow("unknown key in a widget") << R"("kind" : "clock")"_ba
                                                 << R"("kind" : "clock", "size" : {"w" : 2})"_ba;
        QTest::newRow("tileBorders null") << R"("tiles" : true)"_ba
                                          << R"("tiles" : true, "tileBorders" : null)"_ba;
        // The format is compared as a number, not as text: 1.0 is 1, while 1.5 is refused further
        // down.
        QTest::newRow("format written as 1.0") << R"("format" : 1)"_ba
                                               << R"("format" : 1.0)"_ba;
    }

    void readsWhatTheFormatAllows()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = readableSpace;
        // Without this check a piece that is no longer in the document would replace nothing, and
        // the row would pass without testing anything.
        QVERIFY(json.contains(from));
        const Space space = Space::fromJson(json.replace(from, to));
        QCOMPARE(space.name, u"Evening"_s);
        QCOMPARE(space.format, 1);
        // Only the row that replaces the author is expected to lose it; in the other rows it must
        // still be there.
        QCOMPARE(space.author.has_value(), !from.contains("author"));
        QVERIFY(!space.appearance.tileBorders);
        // value(0) gives an empty element for an empty list, so a lost widget shows as a failed
        // comparison and not as an access out of range.
        QCOMPARE(space.widgets.value(0).options.value(u"style"_s), u"analog"_s);
        // A picture that is no picture is the import's to leave out; the document is fine.
        QCOMPARE(space.images.value(0).data, u"not Base64 at all"_s);
    }

    void refusesWhatTheFormatDoesNotAllow_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The piece includes its comma, so what remains is still valid JSON and the refusal comes
        // from the missing key alone.
        QTest::newRow("backgroundBlur missing") << R"("backgroundBlur" : 12, )"_ba
                                                << ""_ba;
        QTest::newRow("name missing") << R"("name" : "Evening", )"_ba
                                      << ""_ba;
        // The piece starts at the comma of the line before and runs over the line break. It must
        // match the spacing of the readable document exactly.
        QTest::newRow("images missing") << R"(,
  "images" : [ { "id" : "bg", "data" : "not Base64 at all" } ])"_ba
                                        << ""_ba;
        // Null is accepted for optional keys only; a required key with null is refused like a
        // missing one.
        QTest::newRow("a required key null") << R"("scale" : 1)"_ba
                                             << R"("scale" : null)"_ba;
        QTest::newRow("number as option value") << R"("analog")"_ba
                                                << "7"_ba;
        QTest::newRow("format 1.5") << R"("format" : 1)"_ba
                                    << R"("format" : 1.5)"_ba;
        QTest::newRow("format as text") << R"("format" : 1)"_ba
                                        << R"("format" : "1")"_ba;
        QTest::newRow("boolean as text") << R"("monochrome" : false)"_ba
                                         << R"("monochrome" : "false")"_ba;
        QTest::newRow("number as text") << R"("edgeGap" : 8)"_ba
                                        << R"("edgeGap" : "8")"_ba;
        QTest::newRow("author a number") << R"("author" : "Ana")"_ba
                                         << R"("author" : 5)"_ba;
        // The sound widget after the number does not help: one bad element refuses the whole list.
        QTest::newRow("widget not an object") << R"([ { "kind")"_ba
                                              << R"([ 1, { "kind")"_ba;
        // The type of the data is checked although its content is not; text that is no Base64 was
        // accepted above.
        QTest::newRow("picture data a number") << R"("data" : "not Base64 at all")"_ba
                                               << R"("data" : 42)"_ba;
        // Dropping the comma breaks the syntax, and that ends in the same DecodingError as a wrong
        // field.
        QTest::newRow("not JSON") << R"("format" : 1,)"_ba
                                  << R"("format" : 1)"_ba;
    }

    // One fault anywhere refuses the whole document; nothing is filled in.
    void refusesWhatTheFormatDoesNotAllow()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = readableSpace;
        QVERIFY(json.contains(from));
        QVERIFY_THROWS_EXCEPTION(DecodingError, Space::fromJson(json.replace(from, to)));
    }

    // A place that cannot take the file says why in words and what to do, never the system's text.
    void aFailedWriteSaysWhatToDo_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("sentence");
        const QString missing = QStringLiteral(
            "The Space could not be saved because that folder does not exist; choose another place.");
        QTest::newRow("a folder that is not there")
            << QStringLiteral("missing/inner.halvornspace") << missing;
        // The parent of this path exists but is a file. The user gets the same sentence as for a
        // folder that does not exist.
        QTest::newRow("a file where a folder should be")
            << QStringLiteral("notes.txt/inner.halvornspace") << missing;
        QTest::newRow("a folder with the file's name")
            << QStringLiteral("taken.halvornspace")
            << QStringLiteral("The Space could not be saved there; choose another place and try again.");
    }
    void aFailedWriteSaysWhatToDo()
    {
        QFETCH(QString, place);
        QFETCH(QString, sentence);
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath(QStringLiteral("notes.txt")), "notes"));
        // This folder takes the very name the last row wants to write to.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.halvornspace")));
        const QString path = folder.filePath(place);
        try {
            SpaceDocument::write(Space(), path);
            // Reached only if the write did not throw; it ends the slot as failed.
            QFAIL("The Space was written.");
        } catch (const DomainError &failure) {
            QCOMPARE(failure.message(), sentence);
        }
        // Asks for a file and not for mere existence, because in the last row a folder rightly
        // stands at this path.
        QVERIFY(!QFileInfo(path).isFile());
        // In the second row the path runs through notes.txt, so its content must have survived the
        // attempt.
        QCOMPARE(readFile(folder.filePath(QStringLiteral("notes.txt"))), QByteArray("notes"));
    }
};

QTEST_GUILESS_MAIN(SpaceDocumentTest)

#include "SpaceDocumentTest.moc"
