/*
 * Checks how a journal of moved windows loads, changes and settles its records, and what that
 * leaves on disk. Tests build JSON by hand or reservations as values, put them through a journal
 * in a temporary folder of their own, then compare its records, its error text and the file's
 * bytes. A journal reads its file when constructed, so a file must be in place before that, and a
 * second journal on the same path shows what was really saved. Recovery is driven through two
 * callbacks, one that finds a window and one that puts it back, so no real window is needed.
 */
#include "services/windows/WindowReservationJournal.h"

#include "model/common/DomainError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

// Test data columns store their values by meta type, so both types must be declared before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(ReservationWindowFound)

namespace {

// These texts are compared word for word with the journal's error. Undecodable means the JSON or
// the type of a value is wrong; invalid means the records decode but break a rule, such as a pid
// of 0 or a repeated identity.
const QString tooLarge = "Window recovery journal is too large.";
const QString undecodable = "Window recovery journal could not be decoded.";
const QString invalid = "Invalid window recovery journal.";
const QString unreadable = "Window recovery journal could not be read.";

// The number and rectangles are pasted in as raw JSON text, so a row can pass values that a typed
// argument could not hold, such as 1e999. A rectangle is written as [[x,y],[width,height]].
QByteArray record(int pid = 1, QByteArray number = "7", QByteArray original = "[[0,0],[800,600]]",
                  QByteArray adjusted = "[[0,40],[800,560]]")
{
    return R"({"pid":)" + QByteArray::number(pid) + R"(,"launch":700000000.25,"number":)" + number
        + R"(,"original":)" + original + R"(,"adjusted":)" + adjusted + '}';
}

QByteArray records(int count)
{
    QByteArrayList list;
    for (int index = 0; index < count; ++index) {
        // Pids start at 1 because 0 is refused, and they differ because launch and number are the
        // same in each record: a repeated pid would make a duplicate.
        list.append(record(index + 1));
    }
    return '[' + list.join(',') + ']';
}

QByteArray padded(QByteArray json, qsizetype size)
{
    // Spaces after the closing bracket are valid JSON, so the length changes while the records
    // stay the same.
    return json + QByteArray(size - json.size(), ' ');
}

WindowReservation reservation(qint32 pid, const QRectF &original, const QRectF &adjusted)
{
    // Launch and number are fixed, so the pid alone tells two windows apart in these tests.
    return WindowReservation { pid, 700000000.25, 7, original, adjusted };
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes)
{
    // Opening for writing alone truncates, so a second put on the same path replaces the whole
    // content.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Tells whether a file was replaced: a new file renamed over the old one has another inode, even
// when the bytes are equal. Gives 0 when the path cannot be read, so a caller must rule out 0
// before comparing two results.
ino_t inode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

const QRectF original(100, 300, 400, 300);
// Only y differs from the original, 300 - 68 = 232. That is far more than the tolerance of 2, so
// neither frame can be taken for the other.
const QRectF adjusted(100, 232, 400, 300);

} // namespace

class WindowReservationJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two must be renamed together.
    void load_data();
    void load();
    void refusesFilesThatAreNoRegularFiles();
    void prepareKeepsTheFirstOriginalWhileTheWindowStays();
    void prepareRefusesWhatTheNextLoadWould();
    void failedWriteChangesNothing();
    void recoverSettlesEachRecord_data();
    void recoverSettlesEachRecord();
    void recoveryRewritesOnlyWhatChanged();
};

void WindowReservationJournalTest::load_data()
{
    // An empty optional means that no file is written at all, while an optional holding "" writes
    // a file of no bytes. The first loads without error, the second does not.
    QTest::addColumn<std::optional<QByteArray>>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");

    QTest::newRow("missing file") << std::optional<QByteArray>() << QString() << 0;
    QTest::newRow("empty journal") << std::optional<QByteArray>("[]") << QString() << 0;
    QTest::newRow("two records") << std::optional<QByteArray>(records(2)) << QString() << 2;
    QTest::newRow("any key order and spacing, other keys ignored") << std::optional<QByteArray>(
        R"([ {"adjusted": [[0, 40], [800, 560]], "extra": true, "number": 7, "original": [[0, 0], [800, 600]],)"
        R"( "launch": 1.5, "pid": 3} ])") << QString() << 1;
    QTest::newRow("exactly the size limit")
        << std::optional<QByteArray>(padded(records(1), 1'000'000)) << QString() << 1;
    QTest::newRow("one byte over the size limit")
        << std::optional<QByteArray>(padded(records(1), 1'000'001)) << tooLarge << 0;
    QTest::newRow("exactly 500 records") << std::optional<QByteArray>(records(500)) << QString() << 500;
    // 501 records come to just under 52,000 bytes, far below the size limit, so it is the count
    // that refuses them.
    QTest::newRow("501 records") << std::optional<QByteArray>(records(501)) << invalid << 0;
    QTest::newRow("not JSON") << std::optional<QByteArray>("not json") << undecodable << 0;
    QTest::newRow("empty file") << std::optional<QByteArray>("") << undecodable << 0;
    QTest::newRow("object instead of array") << std::optional<QByteArray>("{}") << undecodable << 0;
    QTest::newRow("numbers instead of records") << std::optional<QByteArray>("[1,2]") << undecodable << 0;
    QTest::newRow("a key missing") << std::optional<QByteArray>(R"([{"pid":1,"launch":1,"number":7}])")
                                   << undecodable << 0;
    // Replacing the text gives a pid of 1.5, which must fail to decode instead of being cut down
    // to 1.
    QTest::newRow("fractional pid") << std::optional<QByteArray>(
        "[" + record(1).replace("\"pid\":1", "\"pid\":1.5") + "]")
                                    << undecodable << 0;
    // Both records have pid 1, the same launch and number 7. Those three make the identity, so the
    // different original rectangle does not save the second one.
    QTest::newRow("duplicate identity, other rectangles")
        << std::optional<QByteArray>("[" + record(1) + "," + record(1, "7", "[[5,5],[300,300]]") + "]")
        << invalid << 0;
    QTest::newRow("pid 0") << std::optional<QByteArray>("[" + record(0) + "]") << invalid << 0;
    QTest::newRow("negative pid") << std::optional<QByteArray>("[" + record(-4) + "]") << invalid << 0;
    QTest::newRow("number 0") << std::optional<QByteArray>("[" + record(1, "0") + "]") << invalid << 0;
    QTest::newRow("zero width") << std::optional<QByteArray>("[" + record(1, "7", "[[0,0],[0,600]]") + "]")
                                << invalid << 0;
    QTest::newRow("zero height adjusted")
        << std::optional<QByteArray>("[" + record(1, "7", "[[0,0],[800,600]]", "[[0,0],[800,0]]") + "]")
        << invalid << 0;
    // 1e999 is beyond the range of a double, so this fails while decoding, before the rules for
    // rectangles apply.
    QTest::newRow("infinite coordinate")
        << std::optional<QByteArray>("[" + record(1, "7", "[[1e999,0],[800,600]]") + "]") << undecodable << 0;
}

void WindowReservationJournalTest::load()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(QString, error);
    QFETCH(int, count);

    QTemporaryDir folder;
    const QString path = folder.filePath("window-recovery.json");
    if (content) {
        put(path, *content);
    }

    const WindowReservationJournal journal(path);

    QCOMPARE(journal.file(), path);
    // A journal without an error gives an empty string here, which is what the rows that load
    // correctly expect.
    QCOMPARE(journal.error().value_or(QString()), error);
    QCOMPARE(journal.records().size(), count);
    if (!content) {
        // Loading must not create the file. The return also keeps the last check from reading an
        // empty optional.
        QVERIFY(!QFile::exists(path));
        return;
    }
    // Whatever happened, the file stays exactly as it was.
    QCOMPARE(contents(path), *content);
}

// A path that exists but cannot be read as a file is an error, unlike a missing one, which loads
// as an empty journal.
void WindowReservationJournalTest::refusesFilesThatAreNoRegularFiles()
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.json");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody writes to it: a reader that waited for a writer would hang here.
    QCOMPARE(WindowReservationJournal(fifo).error(), std::optional(unreadable));

    const QString directory = folder.filePath("folder.json");
    QVERIFY(QDir().mkdir(directory));
    QCOMPARE(WindowReservationJournal(directory).error(), std::optional(unreadable));
}

void WindowReservationJournalTest::prepareKeepsTheFirstOriginalWhileTheWindowStays()
{
    QTemporaryDir folder;
    // The folder "deeper" does not exist yet, so the first prepare has to create it.
    const QString path = folder.filePath("deeper/window-recovery.json");
    WindowReservationJournal journal(path);

    journal.prepare(reservation(10, original, adjusted));
    journal.prepare(reservation(20, QRectF(0, 0, 300, 300), QRectF(0, 40, 300, 300)));
    // The same window, reserved again where it was put (within 2): its first frame is kept, and
    // it moves to the end.
    journal.prepare(reservation(10, adjusted.translated(1, 1), QRectF(100, 200, 400, 300)));
    QCOMPARE(journal.records().size(), 2);
    QCOMPARE(journal.records().at(1).pid, 10);
    QCOMPARE(journal.records().at(1).original, original);
    QCOMPARE(journal.records().at(1).adjusted, QRectF(100, 200, 400, 300));

    // Moved by the user since: where it is now is where it goes back to.
    const QRectF elsewhere(500, 100, 400, 300);
    // The record's last adjusted frame is at (100, 200). The new frame at (500, 100) is 400 away
    // in x, well outside the tolerance, so it replaces the original of (100, 300).
    journal.prepare(reservation(10, elsewhere, adjusted));
    QCOMPARE(journal.records().at(1).original, elsewhere);

    // What is on disk reads back as the journal holds it.
    QCOMPARE(WindowReservationJournal(path).records(), journal.records());
    // The journal writes compact JSON, though it also accepts spaces when it loads.
    QVERIFY(!contents(path).contains(' '));
}

void WindowReservationJournalTest::prepareRefusesWhatTheNextLoadWould()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("window-recovery.json");

    // 500 records: a 501st would make a file no load accepts.
    put(path, records(500));
    WindowReservationJournal full(path);
    QVERIFY(!full.error());
    try {
        // Pid 9999 is not among the 1 to 500 already there, so this adds a record instead of
        // replacing one.
        full.prepare(reservation(9999, original, adjusted));
        QFAIL("a 501st record was accepted");
    } catch (const DomainError &refusal) {
        QCOMPARE(refusal.message(), QStringLiteral("The window recovery journal is full."));
    }
    QCOMPARE(full.records().size(), 500);
    QCOMPARE(contents(path), records(500));

    // A refused file refuses every change with its own reason, and keeps its bytes.
    put(path, "[" + record(0) + "]");
    // The file is read on construction, so the new content needs a new journal; the earlier one
    // still holds its 500 records.
    WindowReservationJournal refused(path);
    for (const auto &change :
         { std::function<void()>([&] { refused.prepare(reservation(1, original, adjusted)); }),
           std::function<void()>([&] { refused.recover({}, {}); }) }) {
        try {
            change();
            QFAIL("a refused journal changed");
        } catch (const DomainError &refusal) {
            QCOMPARE(refusal.message(), invalid);
        }
    }
    QCOMPARE(contents(path), "[" + record(0) + "]");
}

void WindowReservationJournalTest::failedWriteChangesNothing()
{
    QTemporaryDir folder;
    WindowReservationJournal journal(folder.filePath("data/window-recovery.json"));
    QVERIFY(!journal.error());
    journal.prepare(reservation(1, original, adjusted));
    // A copy, so that a change to the journal's own list cannot change what it is compared with.
    const QList<WindowReservation> before = journal.records();
    // The data folder is replaced by a file: nothing can be written there any more.
    QVERIFY(QDir(folder.filePath("data")).removeRecursively());
    // A file in the folder's place blocks the write for any user, whereas removed permissions
    // would not stop root.
    put(folder.filePath("data"), "a file where a folder is needed");
    QVERIFY_THROWS_EXCEPTION(DomainError, journal.prepare(reservation(2, original, adjusted)));
    // The records in memory must not run ahead of the disk: pid 2 was never saved, so the journal
    // may not list it.
    QCOMPARE(journal.records(), before);
}

void WindowReservationJournalTest::recoverSettlesEachRecord_data()
{
    QTest::addColumn<ReservationWindowFound>("found");
    // The value the callback that moves a window back returns. The next column says whether that
    // callback is called at all, and the last whether the record outlives the recovery.
    QTest::addColumn<bool>("applies");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("kept");

    using namespace ReservationWindowState;
    QTest::newRow("where it was put")
        << ReservationWindowFound(Current { adjusted }) << true << true << false;
    // One off in x is within the tolerance, so the move is tried; because it fails, the record
    // stays for a later recovery.
    QTest::newRow("where it was put, the move back fails")
        << ReservationWindowFound(Current { adjusted.translated(1, 0) }) << false << true << true;
    // The callback is still called for a window already at its original frame, and its success is
    // what drops the record.
    QTest::newRow("already back") << ReservationWindowFound(Current { original }) << true << true << false;
    // This frame matches neither the adjusted nor the original one, so the window is left where it
    // is and its record dropped.
    QTest::newRow("moved by the user since")
        << ReservationWindowFound(Current { QRectF(600, 0, 400, 300) }) << true << false << false;
    QTest::newRow("gone") << ReservationWindowFound(Gone {}) << true << false << false;
    // Unlike a window that is gone, one that cannot be read now may be readable later, so its
    // record is kept without a move.
    QTest::newRow("unavailable") << ReservationWindowFound(Unavailable {}) << true << false << true;
}

void WindowReservationJournalTest::recoverSettlesEachRecord()
{
    QFETCH(ReservationWindowFound, found);
    QFETCH(bool, applies);
    QFETCH(bool, applied);
    QFETCH(bool, kept);

    QTemporaryDir folder;
    const QString path = folder.filePath("window-recovery.json");
    WindowReservationJournal journal(path);
    const WindowReservation settled = reservation(10, original, adjusted);
    // This second window is reported gone in every row, so one record is dropped whatever happens
    // to the first, and the file has to change each time.
    const WindowReservation other = reservation(20, QRectF(0, 0, 300, 300), QRectF(0, 40, 300, 300));
    journal.prepare(settled);
    journal.prepare(other);

    QList<qint32> read;
    QList<qint32> tried;
    journal.recover(
        [&](const WindowReservation &record) {
            read.append(record.pid);
            return record == settled ? found : ReservationWindowFound(ReservationWindowState::Gone {});
        },
        [&](const WindowReservation &record) {
            // Always read before it is put back.
            tried.append(record.pid);
            // Gives false if the record was not read first, so a wrong order would also show up as
            // a record kept by mistake.
            return read.contains(record.pid) && applies;
        });

    // Records are read in the order they were prepared, each of them once.
    QCOMPARE(read, (QList<qint32> { 10, 20 }));
    QCOMPARE(tried, applied ? QList<qint32> { 10 } : QList<qint32>());
    const QList<WindowReservation> expected = kept ? QList { settled } : QList<WindowReservation>();
    QCOMPARE(journal.records(), expected);
    QCOMPARE(contents(path), WindowReservationFile::encode(expected));
}

void WindowReservationJournalTest::recoveryRewritesOnlyWhatChanged()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("window-recovery.json");
    WindowReservationJournal journal(path);
    const auto unavailable = [](const WindowReservation &) {
        return ReservationWindowFound(ReservationWindowState::Unavailable {});
    };
    // Reports every move as failed, so a record can go only because of what the lookup found.
    const auto never = [](const WindowReservation &) { return false; };

    // Nothing to settle and no file yet: no file is made.
    journal.recover(unavailable, never);
    QVERIFY(!QFile::exists(path));

    journal.prepare(reservation(10, original, adjusted));
    const ino_t written = inode(path);
    // Rules out a failed lookup, since two results of 0 would compare as equal below.
    QVERIFY(written != 0);
    // Every record stays as it is: the file is not replaced.
    journal.recover(unavailable, never);
    QCOMPARE(inode(path), written);

    // The window can be moved back, but the move does not hold: the record stays unchanged, and
    // the next recovery reads it again.
    int reads = 0;
    const auto whereItWasPut = [&](const WindowReservation &) {
        ++reads;
        return ReservationWindowFound(ReservationWindowState::Current { adjusted });
    };
    journal.recover(whereItWasPut, never);
    journal.recover(whereItWasPut, never);
    // One read for each recovery: a failed move is not tried again within the same call, and it
    // does not mark the record as settled either.
    QCOMPARE(reads, 2);
    QCOMPARE(inode(path), written);

    journal.recover(
        [](const WindowReservation &) { return ReservationWindowFound(ReservationWindowState::Gone {}); },
        never);
    // Dropping the last record leaves a file with an empty list; the file itself is not removed.
    QCOMPARE(contents(path), QByteArray("[]"));
}

// Runs without a GUI application, so this test needs no display. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(WindowReservationJournalTest)
#include "WindowReservationJournalTest.moc"
