/*
 * Exercises the clipboard panel's model against a real store kept in a temporary folder and, where
 * an entry is written back, an in-memory pasteboard. Tests put entries in through the store, then
 * read the model's groups, entries and message, so they cover the path from store to model as well
 * as the model itself. A store lists its newest entry first, so an index into a list runs opposite
 * to the order of recording.
 */
#include "services/clipboard/ClipboardPanelModel.h"

#include "services/clipboard/ClipboardStore.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/MemoryPasteboard.h"

#include <QTemporaryDir>
#include <QTest>

// Makes the type known to QVariant, which carries the expected QList<ClipboardGroup> from the data
// method to QFETCH.
Q_DECLARE_METATYPE(ClipboardGroup)

namespace {

// One entry to record: its kind and whether it is then marked.
struct Copy
{
    ClipboardEntry::Kind kind;
    bool favourite = false;
};

// Records the copies oldest first, so the last one listed ends up newest.
void recordAll(ClipboardStore &store, const QList<Copy> &copies)
{
    int index = 0;
    for (const Copy &copy : copies) {
        // The running index keeps the values distinct: three text copies become "value 0", "value
        // 1" and "value 2", with "value 2" the newest.
        const QString value = QStringLiteral("value %1").arg(index);
        ClipboardCapture capture { copy.kind, value, std::nullopt };
        // A picture travels as bytes in the third field with its text left empty; the other kinds
        // use the text and leave the bytes unset.
        if (copy.kind == ClipboardEntry::Kind::image) {
            capture = { copy.kind, QString(), value.toUtf8() };
        }
        const std::optional<ClipboardEntry> entry = store.record(capture);
        if (copy.favourite) {
            store.toggleFavourite(entry->id);
        }
        ++index;
    }
}

QList<Copy> repeated(ClipboardEntry::Kind kind, int count)
{
    return QList<Copy>(count, Copy { kind });
}

} // namespace

class ClipboardPanelModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no history carries over
    // from one case to the next. Replacing the pointer also deletes the previous folder.
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    void available_data();
    void available();
    void groupsFilterInHistoryOrder();
    void followsTheStore();
    void useWritesTheEntryBack();
    void missingPictureKeepsTheClipboard_data();
    void missingPictureKeepsTheClipboard();
    void failuresBecomeTheMessage();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void ClipboardPanelModelTest::available_data()
{
    using Kind = ClipboardEntry::Kind;
    using G = ClipboardGroup;
    QTest::addColumn<QList<Copy>>("copies");
    QTest::addColumn<QList<ClipboardGroup>>("groups");

    QTest::newRow("nothing") << QList<Copy> {} << QList<G> {};
    QTest::newRow("one text") << QList<Copy> { { Kind::text } } << QList<G> { G::recent, G::text };
    QTest::newRow("three texts") << repeated(Kind::text, 3) << QList<G> { G::recent, G::text };
    // The picture is recorded first, so it ends up at index 29, beyond the 20 entries that the
    // recent group shows. Favourites and images must still be offered, so availability has to come
    // from the whole history.
    QTest::newRow("a favourite picture among thirty") << QList<Copy> { { Kind::image, true } }
            + repeated(Kind::link, 29) << QList<G> { G::recent, G::favourites, G::images, G::links };
    // Groups keep a fixed order whatever was copied last: the file is the newest entry, yet its
    // group comes last.
    QTest::newRow("every kind, newest a file")
        << QList<Copy> { { Kind::color }, { Kind::text }, { Kind::link }, { Kind::image }, { Kind::file } }
        << QList<G> { G::recent, G::images, G::colors, G::links, G::text, G::files };
}

void ClipboardPanelModelTest::available()
{
    QFETCH(QList<Copy>, copies);
    QFETCH(QList<ClipboardGroup>, groups);
    ClipboardStore store(m_folder->path());
    recordAll(store, copies);
    const ClipboardPanelModel model(store, nullptr);
    QCOMPARE(model.available(), groups);
    QCOMPARE(model.group(), ClipboardGroup::recent);
    QVERIFY(!model.message());
}

void ClipboardPanelModelTest::groupsFilterInHistoryOrder()
{
    // With 25 entries, "value 24" sits at index 0, "value 21" at index 3 and "value 0" at index
    // 24.
    ClipboardStore store(m_folder->path());
    recordAll(store, repeated(ClipboardEntry::Kind::text, 25));
    // Marked newest last: the group still lists newest first.
    store.toggleFavourite(store.items().at(24).id);
    store.toggleFavourite(store.items().at(3).id);
    const QList<ClipboardEntry> history = store.items();
    ClipboardPanelModel model(store, nullptr);

    // Only the recent group is cut to 20; the text group below returns all 25.
    QCOMPARE(model.shown(), history.mid(0, 20));
    // The limit is an upper bound: 5 entries under a limit of 20 stay 5, and a limit of 0 gives an
    // empty list.
    QCOMPARE(ClipboardGroups::filter(ClipboardGroup::recent, history.mid(0, 5), 20).size(), 5);
    QVERIFY(ClipboardGroups::filter(ClipboardGroup::recent, history, 0).isEmpty());
    model.setGroup(ClipboardGroup::text);
    QCOMPARE(model.shown().size(), 25);
    model.setGroup(ClipboardGroup::favourites);
    QCOMPARE(model.shown().size(), 2);
    QCOMPARE(model.shown().at(0).id, history.at(3).id);
    QCOMPARE(model.shown().at(1).id, history.at(24).id);

    // The choice stays when its group empties.
    store.remove(history.at(3).id);
    // The id comes from the earlier snapshot, because a list one entry shorter has no index 24.
    store.remove(history.at(24).id);
    QCOMPARE(model.group(), ClipboardGroup::favourites);
    QVERIFY(model.shown().isEmpty());
    QVERIFY(!model.available().contains(ClipboardGroup::favourites));

    for (const ClipboardGroup group : ClipboardGroups::all()) {
        QCOMPARE(ClipboardGroups::fromTitle(ClipboardGroups::title(group)), group);
    }
    // The title is spelled differently from the enumerator, and the lookup accepts just the
    // title's spelling.
    QCOMPARE(ClipboardGroups::title(ClipboardGroup::colors), "Colours");
    QVERIFY(!ClipboardGroups::fromTitle("Colors"));
}

void ClipboardPanelModelTest::followsTheStore()
{
    ClipboardStore store(m_folder->path());
    // Held by pointer so that the model can be destroyed while its store lives on and records
    // again.
    auto model = std::make_unique<ClipboardPanelModel>(store, nullptr);
    QVERIFY(model->entries().isEmpty());
    store.record({ ClipboardEntry::Kind::text, "new", std::nullopt });
    QCOMPARE(model->entries(), store.items());
    model.reset();
    // Released, it hears nothing more.
    store.record({ ClipboardEntry::Kind::text, "later", std::nullopt });
}

void ClipboardPanelModelTest::useWritesTheEntryBack()
{
    ClipboardStore store(m_folder->path());
    MemoryPasteboard pasteboard;
    store.record({ ClipboardEntry::Kind::image, QString(), "png bytes" });
    store.record({ ClipboardEntry::Kind::file, "/home/me/My Report.pdf", std::nullopt });
    store.record({ ClipboardEntry::Kind::color, "#FFF\n", std::nullopt });
    ClipboardPanelModel model(store, &pasteboard);
    // Newest first, this holds the colour at 0, the file at 1 and the picture at 2.
    const QList<ClipboardEntry> entries = model.entries();

    model.use(entries.at(0));
    // The trailing newline survives, so the text goes back exactly as it was recorded.
    QCOMPARE(pasteboard.data("text/plain"), "#FFF\n");
    model.use(entries.at(1));
    // The space is percent-encoded and the URI list ends its line with CRLF, while the GNOME
    // format puts "copy" on a first line and has no final line break.
    QCOMPARE(pasteboard.data("text/uri-list"), "file:///home/me/My%20Report.pdf\r\n");
    QCOMPARE(pasteboard.data("x-special/gnome-copied-files"), "copy\nfile:///home/me/My%20Report.pdf");
    // The colour written just before did offer plain text, so this also shows that a new write
    // replaces the old targets.
    QVERIFY(!pasteboard.targets().contains("text/plain"));
    model.use(entries.at(2));
    QCOMPARE(pasteboard.targets(), QList<QByteArray> { "image/png" });
    QCOMPARE(pasteboard.data("image/png"), "png bytes");
    QCOMPARE(pasteboard.changeCount(), 3);
    QVERIFY(!model.message());
}

void ClipboardPanelModelTest::missingPictureKeepsTheClipboard_data()
{
    HostileFiles::addRows();
    // An empty optional puts nothing in the picture's place, leaving the path simply absent.
    QTest::newRow("removed") << std::optional<HostileFiles::Kind>();
}

void ClipboardPanelModelTest::missingPictureKeepsTheClipboard()
{
    QFETCH(std::optional<HostileFiles::Kind>, hostile);
    ClipboardStore store(m_folder->path());
    MemoryPasteboard pasteboard;
    const std::optional<ClipboardEntry> picture
        = store.record({ ClipboardEntry::Kind::image, QString(), "png" });
    QVERIFY(QFile::remove(*store.imageURL(*picture)));
    // What lies in its place now is never read, or waited on.
    if (hostile) {
        QVERIFY(HostileFiles::make(*hostile, *store.imageURL(*picture)));
    }
    pasteboard.copyText("what was there");
    ClipboardPanelModel model(store, &pasteboard);

    model.use(*picture);

    // The copyText call above accounts for the one change, so the failed use must not have touched
    // the pasteboard at all.
    QCOMPARE(pasteboard.changeCount(), 1);
    QCOMPARE(pasteboard.data("UTF8_STRING"), "what was there");
    QCOMPARE(model.message(), "That picture is missing from your clipboard history.");
}

void ClipboardPanelModelTest::failuresBecomeTheMessage()
{
    {
        ClipboardStore store(m_folder->path());
        store.record({ ClipboardEntry::Kind::text, "kept", std::nullopt });
        ClipboardPanelModel model(store, nullptr);
        const QList<ClipboardEntry> before = model.entries();
        // The index can no longer be replaced.
        QVERIFY(QFile::remove(store.indexPath()));
        // A directory at the index path makes the write fail, since a file cannot replace a
        // directory.
        QVERIFY(QDir().mkdir(store.indexPath()));

        // The history holds the removal until it can be written: the panel shows what the history
        // holds, as the tile does, and tells the failure.
        model.remove(before.first());
        QCOMPARE(model.entries(), store.items());
        QVERIFY(model.entries().isEmpty());
        QVERIFY(model.message() && !model.message()->isEmpty());
        QVERIFY(QDir().rmdir(store.indexPath()));
        // With the directory gone the index can be written again, and a change that succeeds drops
        // the earlier failure message.
        model.clear();
        QVERIFY(!model.message());
    }

    // The first store went out of scope with the block above, so just the new store works with
    // this file.
    QVERIFY(writeFile(m_folder->path() + "/Clipboard/index.json", "not an index"));
    ClipboardStore unreadable(m_folder->path());
    ClipboardPanelModel model(unreadable, nullptr);
    // Read off the main thread: the model says nothing until the history has been read.
    QVERIFY(model.entries().isEmpty());
    QVERIFY(!model.message());
    QTRY_COMPARE(model.message(),
                 "Your clipboard history couldn't be read. It has been kept at \u2068" + m_folder->path()
                     + "/Clipboard/index.json\u2069.");
    // Clearing is refused while the history is unreadable, and the refusal replaces the earlier
    // message.
    model.clear();
    QCOMPARE(model.message(),
             "Your clipboard history needs repair before it can change. Nothing has been deleted.");
}

// Supplies main with an application object, whose event loop the retrying compare depends on. The
// class is declared in a source file, so its moc output has to be included here.
QTEST_MAIN(ClipboardPanelModelTest)
#include "ClipboardPanelModelTest.moc"
