#include "services/clipboard/ClipboardWatcher.h"

#include "services/clipboard/ClipboardStore.h"
#include "support/MemoryPasteboard.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Copies reach the history through the watcher's own thread. A copy made while another is being
// read gives that reading the formats of one and the bytes of the other: the reading is
// dropped, and the next second records the later copy as it stands.
class ClipboardWatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyMadeWhileReadingIsNotMixed_data()
    {
        QTest::addColumn<MemoryPasteboard::Offer>("first");
        // Copied right after the first one's formats were read; empty for no such copy.
        QTest::addColumn<MemoryPasteboard::Offer>("meanwhile");
        QTest::addColumn<QStringList>("recorded");

        const MemoryPasteboard::Offer plain { { "UTF8_STRING", "a plain copy" } };
        QTest::newRow("nothing meanwhile")
            << plain << MemoryPasteboard::Offer() << QStringList { u"a plain copy"_s };
        QTest::newRow("a password manager's copy meanwhile")
            << plain
            << MemoryPasteboard::Offer { { "x-kde-passwordManagerHint", "secret" },
                                         { "UTF8_STRING", "hunter2" } }
            << QStringList();
        QTest::newRow("another copy meanwhile")
            << plain << MemoryPasteboard::Offer { { "UTF8_STRING", "the next copy" } }
            << QStringList { u"the next copy"_s };
    }

    void copyMadeWhileReadingIsNotMixed()
    {
        QFETCH(MemoryPasteboard::Offer, first);
        QFETCH(MemoryPasteboard::Offer, meanwhile);
        QFETCH(QStringList, recorded);
        QTemporaryDir folder;
        MemoryPasteboard pasteboard;
        ClipboardStore history(folder.path());
        ClipboardWatcher watcher(&pasteboard, history, true);
        QSignalSpy ended(&watcher, &ClipboardWatcher::readingEnded);

        pasteboard.copy(first);
        if (!meanwhile.isEmpty()) {
            pasteboard.afterTargets = [&pasteboard, meanwhile] { pasteboard.copy(meanwhile); };
        }
        // Counted, not waited for: a short reading may end before a wait for its signal begins.
        watcher.tick(true, true);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5'000);
        if (!meanwhile.isEmpty()) {
            watcher.tick(true, true);
            QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 5'000);
        }

        QStringList values;
        for (const ClipboardEntry &entry : history.items()) {
            values.append(entry.value);
        }
        QCOMPARE(values, recorded);
    }
};

QTEST_GUILESS_MAIN(ClipboardWatcherTest)
#include "ClipboardWatcherTest.moc"
