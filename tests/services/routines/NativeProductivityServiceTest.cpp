#include "platform/calendar/DesktopNotes.h"
#include "platform/contacts/DesktopContacts.h"
#include "services/routines/NativeProductivity.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/StoppedServices.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <libebook/libebook.h>

namespace {

constexpr int serviceWait = 90000;

QByteArray memo(const QString &uid, const QString &summary, const QString &stamps, const QString &description)
{
    return QString(
               "BEGIN:VJOURNAL\r\nUID:%1\r\nDTSTAMP:20200101T000000Z\r\n%2SUMMARY:%3\r\nDESCRIPTION:%4\r\n"
               "END:VJOURNAL\r\n")
        .arg(uid, stamps, summary, description)
        .toUtf8();
}

QByteArray pngBase64(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

// The contacts of a vCard text each, added to the built-in address book in one call.
bool addContacts(const QList<QByteArray> &vcards)
{
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry) {
        return false;
    }
    ESource *book = e_source_registry_ref_builtin_address_book(registry);
    // A local book is there at once: no wait for it to come online.
    EClient *client = e_book_client_connect_sync(book, guint32(-1), nullptr, nullptr);
    GSList *contacts = nullptr;
    for (const QByteArray &vcard : vcards) {
        contacts = g_slist_prepend(contacts, e_contact_new_from_vcard(vcard.constData()));
    }
    contacts = g_slist_reverse(contacts);
    const bool added = client
        && e_book_client_add_contacts_sync(E_BOOK_CLIENT(client), contacts, E_BOOK_OPERATION_FLAG_NONE,
                                           nullptr, nullptr, nullptr);
    g_slist_free_full(contacts, g_object_unref);
    if (client) {
        g_object_unref(client);
    }
    g_object_unref(book);
    g_object_unref(registry);
    return added;
}

QByteArray vcard(const QString &uid, const QString &name, const QString &extra = {})
{
    return QString("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\n%3END:VCARD\r\n")
        .arg(uid, name, extra)
        .toUtf8();
}

} // namespace

// The reader over the real evolution-data-server, started on demand by the private session bus
// the test runs on, with its files in a temporary home.
class NativeProductivityServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ManualClock m_clock;
    DesktopNotes m_notes;
    DesktopContacts m_contacts;

private Q_SLOTS:
    void initTestCase()
    {
        // Names sort as an English-speaking user's would.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_home.isValid());
        // Three memos: one changed in 2020, one only created in 2021, and the newest, changed in
        // 2022, with a text of 150,000 characters; a fourth without any date never wins.
        const QByteArray journal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
            + memo("old@test", "Old memo", "LAST-MODIFIED:20200101T000000Z\r\n", "old")
            + memo("created@test", "Created memo", "CREATED:20210101T000000Z\r\n", "created")
            + memo("newest@test", "Newest memo", "LAST-MODIFIED:20220101T000000Z\r\n", QString(150'000, 'n'))
            + memo("undated@test", "Undated memo", "", "undated") + "END:VCALENDAR\r\n";
        QVERIFY(writeFile(m_home.filePath("data/evolution/memos/system/journal.ics"), journal));
        // The service and this process agree on where the address books keep their files.
        const QProcessEnvironment home = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!home.isEmpty());
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
            qputenv(name, home.value(name).toUtf8());
        }
    }

    void readsTheNewestMemo()
    {
        NativeProductivity reader(m_clock, &m_notes, nullptr, nullptr);
        reader.connectNotes();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("notes"), serviceWait);
        QVERIFY2(reader.errors().isEmpty(), qPrintable(reader.errors().value("notes")));
        QCOMPARE(reader.noteID(), "newest@test");
        QCOMPARE(reader.noteTitle(), "Newest memo");
        QCOMPARE(reader.noteBody(), QString(100'000, 'n'));
    }

    // Sorted by the locale's collation; an inline photo becomes a thumbnail, a photo named by a
    // URI is never opened.
    void readsContactsSortedWithTheirPhotos()
    {
        QVERIFY(addContacts(
            { vcard("zoe", "Zoe Inline", QString("PHOTO;ENCODING=b;TYPE=PNG:" + pngBase64(200) + "\r\n")),
              vcard("adam", "adam uri", "PHOTO;VALUE=uri:file:///etc/hostname\r\nTEL:555 0100\r\n"),
              vcard("emile", "Émile", "EMAIL:emile@example.com\r\n") }));
        NativeProductivity reader(m_clock, nullptr, nullptr, &m_contacts);
        reader.connectContacts();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("contacts"), serviceWait);
        QVERIFY2(reader.errors().isEmpty(), qPrintable(reader.errors().value("contacts")));
        const QList<ContactSummary> contacts = reader.contacts();
        QCOMPARE(contacts.size(), 3);
        QCOMPARE(contacts.at(0).name, "adam uri");
        QCOMPARE(contacts.at(0).phone, "555 0100");
        QVERIFY(!contacts.at(0).image);
        QCOMPARE(contacts.at(1).name, "Émile");
        QCOMPARE(contacts.at(1).email, "emile@example.com");
        QCOMPARE(contacts.at(2).name, "Zoe Inline");
        QVERIFY(contacts.at(2).image);
        const QImage thumbnail = QImage::fromData(*contacts.at(2).image);
        QCOMPARE(thumbnail.size(), QSize(56, 56));
    }

    // 5,000 more in one batch: the first 2,000 by name, and no card past them is read.
    void keepsTheFirstTwoThousand()
    {
        QList<QByteArray> many;
        for (int i = 0; i < 5000; ++i) {
            many.append(vcard(QString("p%1").arg(i), QString("Person %1").arg(i, 4, 10, QChar('0'))));
        }
        QVERIFY(addContacts(many));
        const QList<ContactCard> read = m_contacts.read(std::stop_token(), 2000);
        QCOMPARE(read.size(), 2000);
        QCOMPARE(read.first().name, "adam uri");
        QCOMPARE(read.last().name, "Person 1997");
        NativeProductivity reader(m_clock, nullptr, nullptr, &m_contacts);
        reader.connectContacts();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("contacts"), serviceWait);
        const QList<ContactSummary> contacts = reader.contacts();
        QCOMPARE(contacts.size(), 2000);
        QCOMPARE(contacts.at(0).name, "adam uri");
        QCOMPARE(contacts.at(1).name, "Émile");
        QCOMPARE(contacts.at(2).name, "Person 0000");
        QCOMPARE(contacts.last().name, "Person 1997");
    }

    // The service stopped (SIGSTOP) while a read waits for it: the reader goes at once, never
    // after the service's own time-out.
    void goingAwayWhileTheServiceHangsIsQuick_data()
    {
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("read");
        QTest::newRow("memo lists, every process") << QString() << "notes";
        QTest::newRow("memo lists, their factory") << "org.gnome.evolution.dataserver.Calendar"
                                                   << "notes";
        QTest::newRow("address books, every process") << QString() << "contacts";
        QTest::newRow("address books, their factory") << "org.gnome.evolution.dataserver.AddressBook"
                                                      << "contacts";
    }
    void goingAwayWhileTheServiceHangsIsQuick()
    {
        QFETCH(QString, stopped);
        QFETCH(QString, read);
        const StoppedServices hanging(busServiceProcesses(stopped));
        QVERIFY(!hanging.isEmpty());
        // Time for the read to reach the stopped service; going away earlier only tests less. A
        // read that ended already did not reach it (the service found unreachable while it was
        // still coming back from the row before, on a busy machine): it is made again.
        std::unique_ptr<NativeProductivity> reader;
        for (int attempt = 0; attempt < 3 && (!reader || !reader->loading().contains(read)); ++attempt) {
            if (reader) {
                qWarning() << "The read ended before it reached the stopped service:" << reader->errors();
            }
            reader = std::make_unique<NativeProductivity>(m_clock, &m_notes, nullptr, &m_contacts);
            if (read == "notes") {
                reader->connectNotes();
            } else {
                reader->connectContacts();
            }
            QTest::qWait(1000);
        }
        QVERIFY2(reader->loading().contains(read), qPrintable(reader->errors().value(read)));
        QElapsedTimer leaving;
        leaving.start();
        reader.reset();
        QVERIFY2(leaving.elapsed() < 5000, "going away waited for the stopped service");
    }
};

QTEST_GUILESS_MAIN(NativeProductivityServiceTest)
#include "NativeProductivityServiceTest.moc"
