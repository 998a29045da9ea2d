/*
 * Drives NativeProductivity over fake notes, mail and contacts sources and checks what it
 * publishes after a good read, a failure, a hang and a late answer. Each test sets what a fake
 * will do, starts the read with a connect call, and waits until loading() no longer names the
 * source before it looks at the published values. Deadlines run on the manual clock, while the
 * reads themselves take real time, so the two are moved and awaited separately.
 */
#include "services/routines/NativeProductivity.h"

#include "model/catalog/WidgetFamily.h"
#include "model/diagnostics/ProbeCounters.h"
#include "support/FakeProductivitySources.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Milliseconds of real time that a wait may take before the test fails. The reader's own 15-second
// deadline is not part of it, as that passes only when the manual clock is advanced.
constexpr int readerWait = 20000;

// The unread count is given apart from the subjects and need not match them: inbox(3, { "Hello",
// "Invoice" }) has three unread but two messages.
MailboxRead inbox(int unread, const QStringList &subjects)
{
    MailboxRead read;
    read.unread = unread;
    for (const QString &subject : subjects) {
        // The id is made from the subject, "Hello" giving "<Hello@test>", so messages in one inbox
        // need different subjects to have different ids.
        read.messages.append(MailSummary { "<" + subject + "@test>", subject, "Ann <ann@example.com>" });
    }
    return read;
}

} // namespace

// The reader over fake sources: one read per source at a time, its outcome published on the main
// thread, a deadline of 15 seconds, and the newest job the only one that may publish.
class NativeProductivityTest : public QObject
{
    Q_OBJECT

    struct Reader
    {
        ManualClock clock;
        FakeNotes notes;
        FakeMail mail;
        FakeContacts contacts;
        // Declared last so that it is destroyed first: the reader holds pointers to the fakes
        // above, and a read may still be running when a test ends.
        std::unique_ptr<NativeProductivity> reader
            = std::make_unique<NativeProductivity>(clock, &notes, &mail, &contacts);
    };

private Q_SLOTS:
    // Each source: a read that answers, one that fails, one that hangs past the deadline. A
    // failure or a late answer keeps what the last good read published.
    void readsEachSource_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error");
        // The error column stays empty here, as these rows return before a second read is made.
        for (const char *key : { "notes", "mail", "contacts" }) {
            QTest::addRow("%s answers", key) << key << "answer"
                                             << "";
        }
        // In the "fail" rows the fake source is given this very text to fail with, so they check
        // that the reader passes a source's sentence on unchanged.
        QTest::newRow("notes unreachable")
            << "notes"
            << "fail"
            << "Evolution's memo lists couldn't be reached. Open Evolution, then connect again.";
        QTest::newRow("mail folder missing")
            << "mail"
            << "fail"
            << "No mail folder was found at \u201C\u2068/home/test/Maildir\u2069\u201D. "
               "Keep your inbox there as a Maildir, or "
               "set MAILDIR, then connect again.";
        QTest::newRow("address book unreachable")
            << "contacts"
            << "fail"
            << "The address book couldn't be reached. Open Evolution or GNOME Contacts, then connect again.";
        // In the "hang" rows no fake is given the text: the reader has to make the sentence
        // itself, with the name of the source in it.
        QTest::newRow("notes hang") << "notes"
                                    << "hang"
                                    << "Notes didn't answer within 15 seconds. Try again.";
        QTest::newRow("mail hangs") << "mail"
                                    << "hang"
                                    << "Mail didn't answer within 15 seconds. Try again.";
        QTest::newRow("contacts hang") << "contacts"
                                       << "hang"
                                       << "Contacts didn't answer within 15 seconds. Try again.";
    }

    void readsEachSource()
    {
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        Reader t;
        NativeProductivity &reader = *t.reader;
        QSignalSpy connected(&reader, &NativeProductivity::connected);

        // A first good read of every source.
        t.notes.answer(LatestNote { "memo-1", "Groceries", "Milk" });
        // All three fakes get an answer although a row connects one source only. Anything
        // published for the other two would therefore show up in the checks below.
        t.mail.answer(inbox(3, { "Hello", "Invoice" }));
        t.contacts.answer({ ContactCard { "c1", "Ann Lee", "555", "", std::nullopt } });
        const auto connect = [&] {
            if (key == "notes") {
                reader.connectNotes();
            } else if (key == "mail") {
                reader.connectMail();
            } else {
                reader.connectContacts();
            }
        };
        const auto reads = [&] {
            return key == "notes" ? t.notes.reads() : key == "mail" ? t.mail.reads() : t.contacts.reads();
        };
        connect();
        // A second press while the read runs reads nothing more.
        connect();
        // Checked without letting the event loop run: the source must count as loading as soon as
        // the connect call returns.
        QVERIFY(reader.loading().contains(key));
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains(key), readerWait);
        QCOMPARE(reads(), 1);
        // The address books are told where to stop.
        QCOMPARE(t.contacts.limits, key == "contacts" ? QList<qsizetype> { 2000 } : QList<qsizetype> {});
        QCOMPARE(reader.noteTitle(), key == "notes" ? "Groceries" : "");
        // No value means that mail was never read, which is different from an inbox with 0 unread.
        QCOMPARE(reader.unread(), key == "mail" ? std::optional(3) : std::nullopt);
        QCOMPARE(reader.contacts().size(), key == "contacts" ? 1 : 0);
        QVERIFY(reader.errors().isEmpty());
        // Notes and mail announce a good read with the connected signal, contacts do not. The spy
        // is then cleared so that the last check counts the second read alone.
        QCOMPARE(connected.count(), key == "contacts" ? 0 : 1);
        connected.clear();

        if (outcome == "answer") {
            return;
        }
        // These answers differ from the first ones in every value checked below. If the failed or
        // late read published anything, it would show as "Later", 9 unread or an empty contact
        // list.
        t.notes.answer(LatestNote { "memo-2", "Later", "" });
        t.mail.answer(inbox(9, { "Later" }));
        t.contacts.answer({});
        if (outcome == "fail") {
            t.notes.fail(error);
            t.mail.fail(error);
            t.contacts.fail(error);
        } else {
            t.notes.setHanging(true);
            t.mail.setHanging(true);
            t.contacts.setHanging(true);
        }
        connect();
        QVERIFY(reader.loading().contains(key));
        if (outcome == "hang") {
            // Real time for the read to get under way in the hanging source before the clock
            // moves.
            QTest::qWait(50);
            // At 14 seconds the read must still be running; the next second reaches the deadline
            // of 15 and ends it.
            t.clock.advance(14s);
            QVERIFY(reader.loading().contains(key));
            t.clock.advance(1s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains(key), readerWait);
        QCOMPARE(reader.errors().value(key), error);
        // The values of the first good read must still stand beside the new error, and no
        // connected signal may have come for the second read.
        QCOMPARE(reader.noteTitle(), key == "notes" ? "Groceries" : "");
        QCOMPARE(reader.unread(), key == "mail" ? std::optional(3) : std::nullopt);
        QCOMPARE(reader.mail().size(), key == "mail" ? 2 : 0);
        QCOMPARE(reader.contacts().size(), key == "contacts" ? 1 : 0);
        QCOMPARE(connected.count(), 0);
    }

    // Each Notes and Mail read counts once while counting is on, none while it is off; a contacts
    // read is not such a read.
    void countsTheNotesAndMailReads()
    {
        Reader t;
        NativeProductivity &reader = *t.reader;
        t.notes.answer(LatestNote { "memo-1", "Groceries", "" });
        t.mail.answer(inbox(1, { "Hello" }));
        t.contacts.answer({});
        const auto readAll = [&] {
            reader.connectNotes();
            reader.connectMail();
            reader.connectContacts();
            // The three reads run at the same time, so the round is over only when no source is
            // loading.
            QTRY_VERIFY_WITH_TIMEOUT(reader.loading().isEmpty(), readerWait);
        };
        const auto counted = [] { return ProbeCounters::shared().snapshot().value("appleScriptRun"); };

        // The counters are shared by the whole process, so what earlier tests left there is
        // removed first.
        ProbeCounters::shared().reset();
        readAll();
        QCOMPARE(counted(), 0);
        ProbeCounters::setEnabled(true);
        readAll();
        // One for notes and one for mail. The round made before counting was switched on adds
        // nothing, and neither does the contacts read.
        QCOMPARE(counted(), 2);
    }

    // After the deadline a new read may start; the late answer of the old one is dropped, and the
    // new one publishes.
    void aStaleAnswerIsDropped()
    {
        Reader t;
        NativeProductivity &reader = *t.reader;
        t.mail.answer(inbox(1, { "Old" }));
        t.mail.setHanging(true);
        reader.connectMail();
        // The deadline takes effect inside advance(), so the checks that follow need no wait.
        t.clock.advance(15s);
        QVERIFY(!reader.loading().contains("mail"));
        QVERIFY(reader.errors().contains("mail"));

        // The old read gives up once told to stop; the next one answers.
        QTRY_COMPARE_WITH_TIMEOUT(t.mail.reads(), 1, readerWait);
        // The fake is changed only after the old read has been counted, so that the new answer is
        // meant for the second read.
        t.mail.setHanging(false);
        t.mail.answer(inbox(2, { "New" }));
        reader.connectMail();
        // The time-out error goes when the new read starts, before it has an answer.
        QVERIFY(reader.errors().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("mail"), readerWait);
        // The old answer would have given 1 unread and the subject "Old".
        QCOMPARE(reader.unread(), std::optional(2));
        QCOMPARE(reader.mail().first().subject, "New");
        // Its own deadline passes harmlessly.
        t.clock.advance(15s);
        QVERIFY(reader.errors().isEmpty());
    }

    // An old contacts error stays up while the new read runs; Mail's goes as soon as it starts.
    void errorsClearByTheirSourcesRule()
    {
        Reader t;
        NativeProductivity &reader = *t.reader;
        t.contacts.fail("Old contacts error.");
        t.mail.fail("Old mail error.");
        reader.connectContacts();
        reader.connectMail();
        QTRY_COMPARE_WITH_TIMEOUT(reader.errors().size(), 2, readerWait);

        t.contacts.answer({ ContactCard { "c1", "", "", "", std::nullopt } });
        // Both sources hang so that the errors can be looked at while the new reads are still
        // running. The clock is not advanced, so no deadline cuts them short.
        t.contacts.setHanging(true);
        t.mail.answer(inbox(0, {}));
        t.mail.setHanging(true);
        reader.connectContacts();
        reader.connectMail();
        QCOMPARE(reader.errors().value("contacts"), "Old contacts error.");
        QVERIFY(!reader.errors().contains("mail"));
        t.contacts.setHanging(false);
        t.mail.setHanging(false);
        QTRY_VERIFY_WITH_TIMEOUT(reader.loading().isEmpty(), readerWait);
        QVERIFY(reader.errors().isEmpty());
        // The card was given an empty name, so the reader has to supply this one.
        QCOMPARE(reader.contacts().first().name, "Unnamed contact");
        QCOMPARE(reader.unread(), std::optional(0));
    }

    // The minute's work reads a source only when connected, shown and there.
    void connectsOnlyWhatIsWantedAndThere_data()
    {
        QTest::addColumn<QStringList>("connections");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<bool>("there");
        QTest::addColumn<int>("reads");
        // A connection and the widget family that shows it can have different names: the "notes"
        // connection is wanted by the "nativeNotes" family.
        QTest::newRow("connected, shown, there")
            << QStringList { "mail", "notes" } << QStringList { "mail", "nativeNotes" } << true << 1;
        QTest::newRow("never connected")
            << QStringList {} << QStringList { "mail", "nativeNotes" } << true << 0;
        QTest::newRow("not shown") << QStringList { "mail", "notes" } << QStringList { "contacts" } << true
                                   << 0;
        QTest::newRow("source missing")
            << QStringList { "mail", "notes" } << QStringList { "mail", "nativeNotes" } << false << 0;
    }

    void connectsOnlyWhatIsWantedAndThere()
    {
        QFETCH(QStringList, connections);
        QFETCH(QStringList, families);
        QFETCH(bool, there);
        QFETCH(int, reads);
        Reader t;
        t.mail.available = there;
        t.notes.available = there;
        QSignalSpy connected(t.reader.get(), &NativeProductivity::connected);
        t.reader->connectWanted(connections, QSet<QString>(families.begin(), families.end()));
        if (reads > 0) {
            // One signal from notes and one from mail show that both reads have ended.
            QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, readerWait);
        } else {
            // With no read expected there is no signal to wait for, so an unwanted read gets a
            // moment to show itself.
            QTest::qWait(200);
        }
        QCOMPARE(t.mail.reads(), reads);
        QCOMPARE(t.notes.reads(), reads);
    }

    // Contacts come named, sorted by the locale's collation and at most 2,000; a note at most
    // 100,000 characters.
    void boundsWhatItKeeps()
    {
        // Names sort as an English-speaking user's would.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QList<ContactCard> cards;
        // The cards are added from 2999 down to 0, so the order checked below can come only from
        // sorting.
        for (int i = 2999; i >= 0; --i) {
            cards.append(
                ContactCard { QString::number(i), QString("Person %1").arg(i), "", "", std::nullopt });
        }
        // This card has no name and a photo that cannot be decoded. An empty name would sort to
        // the front, yet "Person 0" must be first, so the card has to get its substitute name
        // before the sort.
        cards.append(ContactCard { "x", "", "", "", QByteArray("not a picture") });
        const QList<ContactSummary> contacts = NativeProductivity::summaries(cards);
        QCOMPARE(contacts.size(), 2000);
        QCOMPARE(contacts.first().name, "Person 0");
        // Digits are compared as numbers. Compared letter by letter, "Person 10" would come right
        // after "Person 1" and not at index 10.
        QCOMPARE(contacts.at(10).name, "Person 10");
        QCOMPARE(contacts.last().name, "Person 1999");

        Reader t;
        t.notes.answer(LatestNote { "m", "Long", QString(150'000, 'a') });
        t.reader->connectNotes();
        // The body is empty until the read is published, so waiting for the final length covers
        // both the read and the cut from 150,000 characters.
        QTRY_COMPARE_WITH_TIMEOUT(t.reader->noteBody().size(), 100'000, readerWait);
    }
};

QTEST_GUILESS_MAIN(NativeProductivityTest)
#include "NativeProductivityTest.moc"
