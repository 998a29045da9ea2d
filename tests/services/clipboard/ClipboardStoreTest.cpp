#include "services/clipboard/ClipboardStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ClipboardEntry::Kind)
Q_DECLARE_METATYPE(ClipboardCapture)
Q_DECLARE_METATYPE(QList<ClipboardEntry>)

namespace {

ClipboardCapture textCapture(const QString &text, ClipboardEntry::Kind kind = ClipboardEntry::Kind::text)
{
    ClipboardCapture capture;
    capture.kind = kind;
    capture.value = text;
    return capture;
}

QStringList values(const QList<ClipboardEntry> &entries)
{
    QStringList result;
    for (const ClipboardEntry &entry : entries) {
        result.append(entry.value);
    }
    return result;
}

} // namespace

class ClipboardStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void kindNames();
    void migratePutsTextsFirstInOrder();
    void migrateOfNothingChangesNothing();
    void migrateKeepsNewestTwoHundred();
    void repeatMovesToFront();
    void repeatIgnoresNormalizationButNotKind();
    void ignoredCaptures_data();
    void ignoredCaptures();
    void headline_data();
    void headline();

private:
    QTemporaryDir m_folder;
};

void ClipboardStoreTest::classify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ClipboardEntry::Kind>("kind");

    QTest::newRow("short hex") << "#FFF" << ClipboardEntry::Kind::color;
    QTest::newRow("hex with alpha") << "#ff8800cc" << ClipboardEntry::Kind::color;
    QTest::newRow("rgb in capitals") << "RGB(255, 0, 0)" << ClipboardEntry::Kind::color;
    QTest::newRow("hsl with percent") << "hsl(120, 50%, 50%)" << ClipboardEntry::Kind::color;
    QTest::newRow("colour with surrounding space") << "  #abc\n" << ClipboardEntry::Kind::color;
    QTest::newRow("five hex digits") << "#ff880" << ClipboardEntry::Kind::text;
    QTest::newRow("not hex") << "#ggg" << ClipboardEntry::Kind::text;
    QTest::newRow("empty rgb") << "rgb()" << ClipboardEntry::Kind::text;
    QTest::newRow("rgb with slash") << "rgb(255 0 0 / 50%)" << ClipboardEntry::Kind::text;
    QTest::newRow("hsl with unit") << "hsl(120deg, 50%, 50%)" << ClipboardEntry::Kind::text;
    QTest::newRow("https address") << "https://example.com/page?q=1" << ClipboardEntry::Kind::link;
    QTest::newRow("http address, trimmed") << " http://example.org \n" << ClipboardEntry::Kind::link;
    QTest::newRow("address with space") << "https://exa mple.com" << ClipboardEntry::Kind::text;
    QTest::newRow("scheme without host") << "https://" << ClipboardEntry::Kind::text;
    QTest::newRow("other scheme") << "ftp://example.com" << ClipboardEntry::Kind::text;
    QTest::newRow("address without a scheme") << "example.com/page" << ClipboardEntry::Kind::link;
    QTest::newRow("scheme in capitals") << "HTTPS://example.com" << ClipboardEntry::Kind::text;
    QTest::newRow("a price") << "2.50" << ClipboardEntry::Kind::text;
    QTest::newRow("plain text") << "hello world" << ClipboardEntry::Kind::text;
}

void ClipboardStoreTest::classify()
{
    QFETCH(QString, text);
    QFETCH(ClipboardEntry::Kind, kind);
    QCOMPARE(toString(ClipboardCapture::classify(text)), toString(kind));
}

void ClipboardStoreTest::kindNames()
{
    for (const auto kind :
         { ClipboardEntry::Kind::text, ClipboardEntry::Kind::link, ClipboardEntry::Kind::color,
           ClipboardEntry::Kind::file, ClipboardEntry::Kind::image }) {
        QVERIFY(clipboardKindFromString(toString(kind)) == kind);
    }
    QCOMPARE(toString(ClipboardEntry::Kind::color), QStringLiteral("color"));
    QVERIFY(!clipboardKindFromString("Text"));
    QVERIFY(!clipboardKindFromString("colour"));
}

void ClipboardStoreTest::migratePutsTextsFirstInOrder()
{
    ClipboardStore store(m_folder.path());
    QVERIFY(store.record(textCapture("kept")));
    QSignalSpy changed(&store, &ClipboardStore::changed);
    QVERIFY(changed.isValid());

    store.migrate({ "a", "", "kept", "#fff", "a" });

    const QList<ClipboardEntry> items = store.items();
    // A text already in the history is skipped; one listed twice is migrated twice.
    QCOMPARE(values(items), QStringList({ "a", "#fff", "a", "kept" }));
    QCOMPARE(toString(items.at(1).kind), QStringLiteral("color"));
    QCOMPARE(toString(items.at(0).kind), QStringLiteral("text"));
    QVERIFY(items.at(0).id != items.at(2).id);
    QVERIFY(!items.at(0).favorite);
    QVERIFY(items.at(0).imageFile.isEmpty());
    QVERIFY(store.isLoaded());
    QCOMPARE(changed.count(), 1);
}

void ClipboardStoreTest::migrateOfNothingChangesNothing()
{
    ClipboardStore store(m_folder.path());
    QSignalSpy changed(&store, &ClipboardStore::changed);
    store.migrate({});
    QVERIFY(store.items().isEmpty());
    QCOMPARE(changed.count(), 0);
}

void ClipboardStoreTest::migrateKeepsNewestTwoHundred()
{
    ClipboardStore store(m_folder.path());
    QStringList texts;
    for (int index = 0; index < 205; ++index) {
        texts.append(QString::number(index));
    }
    store.migrate(texts);

    const QList<ClipboardEntry> items = store.items();
    QCOMPARE(items.size(), ClipboardStore::otherLimit);
    QCOMPARE(items.first().value, QStringLiteral("0"));
    QCOMPARE(items.last().value, QStringLiteral("199"));
}

void ClipboardStoreTest::repeatMovesToFront()
{
    ClipboardStore store(m_folder.path());
    const std::optional<ClipboardEntry> first = store.record(textCapture("x"));
    QVERIFY(first);
    QVERIFY(store.record(textCapture("y")));
    QSignalSpy changed(&store, &ClipboardStore::changed);

    const std::optional<ClipboardEntry> repeat = store.record(textCapture("x"));

    QVERIFY(repeat);
    QCOMPARE(repeat->id, first->id);
    QVERIFY(repeat->added >= first->added);
    QCOMPARE(values(store.items()), QStringList({ "x", "y" }));
    QCOMPARE(store.items().first(), *repeat);
    QCOMPARE(changed.count(), 1);
}

void ClipboardStoreTest::repeatIgnoresNormalizationButNotKind()
{
    ClipboardStore store(m_folder.path());
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    QVERIFY(store.record(textCapture(composed)));
    QVERIFY(store.record(textCapture(decomposed)));
    QCOMPARE(store.items().size(), 1);

    QVERIFY(store.record(textCapture(composed, ClipboardEntry::Kind::file)));
    QCOMPARE(store.items().size(), 2);
}

void ClipboardStoreTest::ignoredCaptures_data()
{
    QTest::addColumn<ClipboardCapture>("capture");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("empty text") << textCapture("") << false;
    QTest::newRow("longest text") << textCapture(QString(100'000, u'a')) << true;
    // Two bytes of UTF-8 per character.
    QTest::newRow("text over the limit in bytes") << textCapture(QString(50'001, QChar(0xe9))) << false;
    ClipboardCapture picture;
    picture.kind = ClipboardEntry::Kind::image;
    picture.imageData = QByteArray("\x89PNG");
    QTest::newRow("picture") << picture << false;
}

void ClipboardStoreTest::ignoredCaptures()
{
    QFETCH(ClipboardCapture, capture);
    QFETCH(bool, recorded);

    ClipboardStore store(m_folder.path());
    QSignalSpy changed(&store, &ClipboardStore::changed);
    const std::optional<ClipboardEntry> entry = store.record(capture);
    QCOMPARE(entry.has_value(), recorded);
    QCOMPARE(store.items().size(), recorded ? 1 : 0);
    QCOMPARE(changed.count(), recorded ? 1 : 0);
}

void ClipboardStoreTest::headline_data()
{
    QTest::addColumn<QList<ClipboardEntry>>("entries");
    QTest::addColumn<QString>("headline");
    const auto entry = [](ClipboardEntry::Kind kind, const QString &value) {
        return ClipboardEntry { QUuid::createUuid(), kind, value, QString(), QDateTime(), false };
    };
    QTest::newRow("nothing") << QList<ClipboardEntry> {} << "Clipboard is empty";
    QTest::newRow("text of two lines")
        << QList { entry(ClipboardEntry::Kind::text, "first\nsecond") } << "first second";
    QTest::newRow("newest first") << QList { entry(ClipboardEntry::Kind::link, "https://example.org"),
                                             entry(ClipboardEntry::Kind::text, "older") }
                                  << "https://example.org";
    QTest::newRow("file") << QList { entry(ClipboardEntry::Kind::file, "/home/me/Report.pdf") }
                          << "Report.pdf";
    QTest::newRow("picture") << QList { entry(ClipboardEntry::Kind::image, QString()) } << "Image";
}

void ClipboardStoreTest::headline()
{
    QFETCH(QList<ClipboardEntry>, entries);
    QFETCH(QString, headline);
    QCOMPARE(ClipboardStore::headline(entries), headline);
}

QTEST_GUILESS_MAIN(ClipboardStoreTest)
#include "ClipboardStoreTest.moc"
