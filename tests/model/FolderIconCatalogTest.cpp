/*
 * Covers the folder icon catalogue from its JSON to the search in it: decoding, validation,
 * loading from a folder and matching. Most tests start from soundCatalog, a small valid catalogue,
 * and change one thing, so that a failure has one cause. The rows refer to icons and categories by
 * their position in it, so its order is part of the tests. Decoding problems come as
 * DecodingError, while validation and loading report a DomainError whose sentence is compared word
 * for word. One test loads the catalogue that ships and checks that its artwork is there.
 */
#include "model/icons/FolderIconCatalog.h"

#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using CatalogEdit = std::function<void(FolderIconCatalog &)>;
// Lets the function travel through the QVariant behind a test data column. It has to stand outside
// the unnamed namespace, since it specialises a Qt template.
Q_DECLARE_METATYPE(CatalogEdit)

namespace {

// Optional fields such as topic, rendering and digest keep their defaults; callers set them
// afterwards where a test needs them.
FolderIconEntry folderIcon(const QString &id, const QString &name, const QString &category,
                           const QStringList &tags = {}, const QString &file = u"Icons/tree.png"_s)
{
    FolderIconEntry entry;
    entry.id = id;
    entry.name = name;
    entry.category = category;
    entry.tags = tags;
    entry.collection = u"Halvorn"_s;
    entry.file = file;
    return entry;
}

// Two categories, each covered by its first icon.
FolderIconCatalog soundCatalog()
{
    // The tests count on these positions: icon 0 is tree, 1 cafe, 2 blue-tree and 3 blue-cup;
    // category 0 is nature and 1 is food.
    FolderIconCatalog catalog;
    catalog.categories = {
        { u"nature"_s, u"Nature"_s, u"Outside"_s, u"leaf"_s, u"#00FF00"_s, u"tree"_s },
        { u"food"_s, u"Food & Drink"_s, u"Tasty"_s, u"cup"_s, u"#FF0000"_s, u"cafe"_s },
    };
    // Blue Spruce has the word tree only among its tags, apart from its id, so a search that finds
    // it by "tree" must have looked at the tags.
    catalog.icons = {
        folderIcon(u"tree"_s, u"Tree"_s, u"nature"_s, { u"green"_s }),
        folderIcon(u"cafe"_s, u"Café"_s, u"food"_s, { u"coffee"_s }, u"Posters/cafe.png"_s),
        folderIcon(u"blue-tree"_s, u"Blue Spruce"_s, u"nature"_s, { u"blue"_s, u"tree"_s }),
        folderIcon(u"blue-cup"_s, u"Blue Cup"_s, u"food"_s, { u"mug"_s }),
    };
    catalog.icons[1].topic = u"Morning"_s;
    catalog.icons[3].collection = u"Other"_s;
    return catalog;
}

// An empty string means the catalogue passed. Other exceptions are not caught and fail the test
// that called this.
QString validationFailure(const FolderIconCatalog &catalog)
{
    try {
        catalog.validate();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

// Keeps the order of the entries, so the comparisons check the order as well.
QStringList matchedIds(const QList<FolderIconEntry> &entries)
{
    QStringList ids;
    for (const FolderIconEntry &entry : entries) {
        ids.append(entry.id);
    }
    return ids;
}

// 64 hexadecimal digits in lower case, the form the validation accepts.
const QString digest = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

} // namespace

class FolderIconCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<CatalogEdit>("edit");
        QTest::addColumn<QString>("sentence");

        const QString invalid = u"The folder icon library is invalid."_s;
        // Captures the path by value, because the edit is stored in the table and runs after this
        // function has returned.
        const auto setFile = [](const QString &file) {
            return CatalogEdit([file](FolderIconCatalog &c) { c.icons[2].file = file; });
        };
        QTest::newRow("sound") << CatalogEdit([](FolderIconCatalog &) {}) << QString();
        QTest::newRow("version 2") << CatalogEdit([](FolderIconCatalog &c) { c.version = 2; }) << invalid;
        QTest::newRow("no icons") << CatalogEdit([](FolderIconCatalog &c) { c.icons.clear(); }) << invalid;
        QTest::newRow("repeated icon id")
            << CatalogEdit([](FolderIconCatalog &c) { c.icons[3].id = u"tree"_s; }) << invalid;
        QTest::newRow("repeated category id")
            << CatalogEdit([](FolderIconCatalog &c) { c.categories.append(c.categories.first()); })
            << invalid;
        // No icon can find its category now, and the first one is named in the sentence.
        QTest::newRow("no categories") << CatalogEdit([](FolderIconCatalog &c) { c.categories.clear(); })
                                       << u"Invalid folder icon: tree"_s;
        QTest::newRow("unknown category")
            << CatalogEdit([](FolderIconCatalog &c) { c.icons[2].category = u"space"_s; })
            << u"Invalid folder icon: blue-tree"_s;
        QTest::newRow("empty name") << CatalogEdit([](FolderIconCatalog &c) { c.icons[3].name.clear(); })
                                    << u"Invalid folder icon: blue-cup"_s;
        // Split at the slashes and without the empty piece, this is still a root folder and a file
        // name.
        QTest::newRow("empty piece dropped") << setFile(u"Icons//tree.png"_s) << QString();
        QTest::newRow("posters") << setFile(u"Posters/tree.png"_s) << QString();
        // Each path breaks one rule: a leading slash, a folder too many, a root other than Icons
        // or Posters, two dots even inside a name, a backslash as separator or within a name, and
        // a root with no file.
        for (const QString &file :
             { u"/Icons/tree.png"_s, u"Icons/a/tree.png"_s, u"Art/tree.png"_s, u"Icons/..tree.png"_s,
               u"Icons\\tree.png"_s, u"Icons/tr\\ee.png"_s, u"Icons"_s }) {
            QTest::addRow("path %s", qPrintable(file)) << setFile(file) << u"Invalid artwork path: "_s + file;
        }
        QTest::newRow("rendering folder")
            << CatalogEdit([](FolderIconCatalog &c) { c.icons[2].rendering = u"folder"_s; }) << QString();
        // The comparison is case-sensitive.
        QTest::newRow("rendering Folder")
            << CatalogEdit([](FolderIconCatalog &c) { c.icons[2].rendering = u"Folder"_s; })
            << u"Unknown artwork rendering: blue-tree"_s;
        // A digest is accepted only along with a WebP file, so the rows about the digest's form
        // change the file as well. Otherwise the PNG could be the reason for the failure.
        QTest::newRow("digest on webp") << CatalogEdit([](FolderIconCatalog &c) {
            c.icons[2].digest = digest;
            c.icons[2].file = u"Icons/tree.webp"_s;
        }) << QString();
        QTest::newRow("digest upper case") << CatalogEdit([](FolderIconCatalog &c) {
            c.icons[2].digest = digest.toUpper();
            c.icons[2].file = u"Icons/tree.webp"_s;
        }) << u"Invalid artwork digest: blue-tree"_s;
        // One digit short of the 64 required.
        QTest::newRow("digest of 63") << CatalogEdit([](FolderIconCatalog &c) {
            c.icons[2].digest = digest.left(63);
            c.icons[2].file = u"Icons/tree.webp"_s;
        }) << u"Invalid artwork digest: blue-tree"_s;
        // The digest is well formed here; the file is still the PNG from soundCatalog.
        QTest::newRow("digest on png")
            << CatalogEdit([](FolderIconCatalog &c) { c.icons[2].digest = digest; })
            << u"Only WebP artwork can be fetched: blue-tree"_s;
        // The icon exists but belongs to nature, so it cannot cover food. In the next row no icon
        // has the id at all.
        QTest::newRow("cover of another category")
            << CatalogEdit([](FolderIconCatalog &c) { c.categories[1].cover = u"tree"_s; })
            << u"The Food & Drink category has no cover."_s;
        QTest::newRow("missing cover")
            << CatalogEdit([](FolderIconCatalog &c) { c.categories[0].cover = u"oak"_s; })
            << u"The Nature category has no cover."_s;
    }
    void validation()
    {
        QFETCH(CatalogEdit, edit);
        QFETCH(QString, sentence);
        // A new catalogue for each row, so the edits never add up.
        FolderIconCatalog catalog = soundCatalog();
        edit(catalog);
        QCOMPARE(validationFailure(catalog), sentence);
    }

    void decoding()
    {
        // topic is given as null while creator and sourceKey are absent; both forms must decode to
        // an optional without a value.
        const QByteArray json
            = "{\"version\": 1, \"categories\": [{\"id\": \"c\", \"name\": \"C\", "
              "\"subtitle\": \"\", \"symbol\": \"folder\", \"color\": \"#000\", \"cover\": \"a\"}], "
              "\"icons\": [{\"id\": \"a\", \"name\": \"A\", \"category\": \"c\", \"tags\": [\"x\", \"y\"], "
              "\"collection\": \"K\", \"file\": \"Icons/a.webp\", \"topic\": null, "
              "\"rendering\": \"folder\", \"digest\": \""_ba
            + digest.toLatin1() + "\"}]}"_ba;
        const FolderIconCatalog catalog = FolderIconCatalog::fromJson(json);
        QCOMPARE(catalog.icons.size(), 1);
        const FolderIconEntry &entry = catalog.icons.first();
        QCOMPARE(entry.tags, QStringList({ u"x"_s, u"y"_s }));
        QVERIFY(!entry.topic && !entry.creator && !entry.sourceKey);
        QCOMPARE(entry.rendering, u"folder"_s);
        QCOMPARE(entry.digest, digest);

        // Works on a copy, so each case below damages the original text in one place only. A part
        // that does not occur leaves the text intact, nothing is thrown and the check fails.
        const auto without = [&json](const QByteArray &part, const QByteArray &instead = {}) {
            return QByteArray(json).replace(part, instead);
        };
        QVERIFY_THROWS_EXCEPTION(DecodingError,
                                 FolderIconCatalog::fromJson(without("\"collection\": \"K\",")));
        // A single string is not accepted in place of a list of tags.
        QVERIFY_THROWS_EXCEPTION(DecodingError,
                                 FolderIconCatalog::fromJson(without("[\"x\", \"y\"]", "\"x\"")));
        QVERIFY_THROWS_EXCEPTION(DecodingError, FolderIconCatalog::fromJson(without("\"color\": \"#000\",")));
        // Text that is not JSON at all is reported with the same exception type as a wrong or
        // absent field.
        QVERIFY_THROWS_EXCEPTION(DecodingError, FolderIconCatalog::fromJson("{"));
    }

    void loading()
    {
        QTemporaryDir folder;
        // Returns an empty string when the catalogue loads.
        const auto failure = [](const QString &path) {
            try {
                FolderIconCatalog::load(path);
            } catch (const DomainError &error) {
                return error.message();
            }
            return QString();
        };
        // The folder exists but has no catalog.json yet. The empty path on the next line must give
        // the same sentence.
        QCOMPARE(failure(folder.path()), u"The folder icon library is missing from this build."_s);
        QCOMPARE(failure(QString()), u"The folder icon library is missing from this build."_s);
        // This decodes without trouble but has no icons, so the sentence shows that load validates
        // what it has read.
        QVERIFY(writeFile(folder.filePath(u"catalog.json"_s),
                          R"({"version": 1, "categories": [], "icons": []})"));
        QCOMPARE(failure(folder.path()), u"The folder icon library is invalid."_s);
        // Well-formed JSON, but a list where an object is expected. The two special characters in
        // the sentence isolate the path, so that its writing direction does not disturb the words
        // around it.
        QVERIFY(writeFile(folder.filePath(u"catalog.json"_s), "[]"));
        // The parser's own words go to the log; the sentence says what to do.
        QCOMPARE(failure(folder.path()),
                 u"The folder icon library in \u2068"_s + folder.filePath(u"catalog.json"_s)
                     + u"\u2069 is damaged. Install Halvorn again to repair it."_s);
    }

    void shippedCatalogueValidates()
    {
        // The macro is a string literal with the path of the shipped folder, which is why it can
        // be joined with "/" further down. An invalid catalogue throws here and fails the test.
        const FolderIconCatalog catalog = FolderIconCatalog::load(QStringLiteral(HALVORN_FOLDER_ICONS));
        QVERIFY(!catalog.icons.isEmpty());
        // Everything it names ships: the library has no remote entries.
        for (const FolderIconEntry &entry : catalog.icons) {
            QVERIFY2(!entry.digest, qPrintable(entry.id));
            QVERIFY2(QFileInfo::exists(QStringLiteral(HALVORN_FOLDER_ICONS "/") + entry.file),
                     qPrintable(entry.file));
        }
    }

    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<std::optional<QString>>("collection");
        QTest::addColumn<std::optional<QSet<QString>>>("favorites");
        QTest::addColumn<QStringList>("ids");

        // An optional without a value means no filter. It differs from an empty set of favourites,
        // which the last row expects to keep nothing.
        const std::optional<QString> any;
        const std::optional<QSet<QString>> noFavorites;
        const QStringList all { u"tree"_s, u"cafe"_s, u"blue-tree"_s, u"blue-cup"_s };
        QTest::newRow("empty") << QString() << any << any << noFavorites << all;
        // White space yields no words to look for, so every icon matches, as with an empty query.
        QTest::newRow("spaces only") << u" \t  "_s << any << any << noFavorites << all;
        QTest::newRow("without accent")
            << u"cafe"_s << any << any << noFavorites << QStringList { u"cafe"_s };
        QTest::newRow("accented capital")
            << u"CAFÉ"_s << any << any << noFavorites << QStringList { u"cafe"_s };
        // Every word has to be found, though not in the same field: blue is in the name and tree
        // in the tags. Plain tree lacks blue, and blue-cup lacks tree.
        QTest::newRow("both words") << u"blue tree"_s << any << any << noFavorites
                                    << QStringList { u"blue-tree"_s };
        QTest::newRow("any order") << u"  tree   blue "_s << any << any << noFavorites
                                   << QStringList { u"blue-tree"_s };
        // The text of the category counts for its icons: drink stands only in "Food & Drink".
        QTest::newRow("category name")
            << u"drink"_s << any << any << noFavorites << QStringList { u"cafe"_s, u"blue-cup"_s };
        // Part of a word is enough, here the start of the topic Morning.
        QTest::newRow("topic") << u"morn"_s << any << any << noFavorites << QStringList { u"cafe"_s };
        // The name is "Blue Cup" with a space, so the hyphenated word occurs only in the id.
        QTest::newRow("id not searched") << u"blue-cup"_s << any << any << noFavorites << QStringList();
        QTest::newRow("in a category")
            << u"blue"_s << std::optional(u"food"_s) << any << noFavorites << QStringList { u"blue-cup"_s };
        QTest::newRow("in a collection")
            << QString() << any << std::optional(u"Other"_s) << noFavorites << QStringList { u"blue-cup"_s };
        // The result follows the catalogue, tree before cafe, whatever the order of the set.
        QTest::newRow("favourites") << QString() << any << any
                                    << std::optional(QSet<QString> { u"cafe"_s, u"tree"_s })
                                    << QStringList { u"tree"_s, u"cafe"_s };
        QTest::newRow("no favourites keep nothing")
            << QString() << any << any << std::optional(QSet<QString>()) << QStringList();
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<QString>, category);
        QFETCH(std::optional<QString>, collection);
        QFETCH(std::optional<QSet<QString>>, favorites);
        QFETCH(QStringList, ids);
        QCOMPARE(matchedIds(soundCatalog().matching(query, category, collection, favorites)), ids);
    }

    // Case folds as the user's locale folds it: Turkish pairs I with ı and İ with i.
    void matchingFoldsInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");

        const QStringList izmir { u"izmir"_s };
        const QStringList river { u"river"_s };
        // The name is spelled with the dotted capital. Outside Turkish its dot is dropped like any
        // other diacritic, which leaves a plain i.
        QTest::newRow("English, dotted capital") << u"en_US"_s << u"izmir"_s << izmir;
        QTest::newRow("English, capitals") << u"en_US"_s << u"IZMIR"_s << izmir;
        QTest::newRow("English, I is i") << u"en_US"_s << u"irmak"_s << river;
        // The dotless ı is a letter of its own and not an i with something removed, so dropping
        // diacritics does not join the two.
        QTest::newRow("English, ı is not i") << u"en_US"_s << u"ırmak"_s << QStringList();
        QTest::newRow("Turkish, İ is i") << u"tr_TR"_s << u"izmir"_s << izmir;
        QTest::newRow("Turkish, capitals") << u"tr_TR"_s << u"İZMİR"_s << izmir;
        // In Turkish the query folds to "ızmir" while the name folds to "izmir".
        QTest::newRow("Turkish, I is not i") << u"tr_TR"_s << u"Izmir"_s << QStringList();
        QTest::newRow("Turkish, I is ı") << u"tr_TR"_s << u"ırmak"_s << river;
        // The tag Irmak folds to "ırmak" here, which the dotted query does not match.
        QTest::newRow("Turkish, i is not I") << u"tr_TR"_s << u"irmak"_s << QStringList();
        QTest::newRow("Azerbaijani, I is ı") << u"az_AZ"_s << u"IRMAK"_s << river;
        QTest::newRow("Turkish, accents still dropped")
            << u"tr_TR"_s << u"CAFE"_s << QStringList { u"cafe"_s };
        // Case and diacritics only: full-width letters stay what they are.
        QTest::newRow("full width") << u"en_US"_s << u"\uFF54\uFF52\uFF45\uFF45"_s << QStringList();
    }
    void matchingFoldsInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        FolderIconCatalog catalog = soundCatalog();
        catalog.icons.append(folderIcon(u"izmir"_s, u"\u0130zmir"_s, u"nature"_s, {}));
        // Only the tag can match the queries for Irmak, as neither the name nor the category has
        // the word.
        catalog.icons.append(folderIcon(u"river"_s, u"River"_s, u"nature"_s, { u"Irmak"_s }));
        // A default-constructed QLocale is the current default, kept to be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QStringList found = matchedIds(catalog.matching(query));
        // The default holds for the whole process, so it is restored before the comparison, which
        // returns at once when it fails.
        QLocale::setDefault(before);
        QCOMPARE(found, ids);
    }

    void iconOfUnknownCategoryIsStillFound()
    {
        FolderIconCatalog catalog = soundCatalog();
        // Such a catalogue would not pass validation, but matching does not depend on that.
        catalog.icons[0].category = u"gone"_s;
        QCOMPARE(matchedIds(catalog.matching(u"tree green"_s)), QStringList { u"tree"_s });
        // Without its category, tree no longer has the word nature to match, while blue-tree still
        // does.
        QCOMPARE(matchedIds(catalog.matching(u"nature tree"_s)), QStringList { u"blue-tree"_s });
    }
};

QTEST_GUILESS_MAIN(FolderIconCatalogTest)
#include "FolderIconCatalogTest.moc"
