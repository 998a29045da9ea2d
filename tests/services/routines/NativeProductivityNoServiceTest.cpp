#include "platform/contacts/DesktopContacts.h"
#include "services/routines/NativeProductivity.h"
#include "support/ManualClock.h"

#include <QTest>

namespace {

// The address book answers once from a list of its own, then through the real one.
class OnceThenDesktop : public ContactsSource
{
public:
    QList<ContactCard> read(std::stop_token stop, qsizetype limit) override
    {
        if (m_reads++ == 0) {
            return { ContactCard { "kept", "Kept Contact", "", "", std::nullopt } };
        }
        return m_desktop.read(std::move(stop), limit);
    }

private:
    int m_reads = 0;
    DesktopContacts m_desktop;
};

} // namespace

// With the session bus leading nowhere, the address book cannot be reached: its sentence, and
// the list of the last good read stays.
class NativeProductivityNoServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saysTheAddressBookIsUnreachable()
    {
        ManualClock clock;
        OnceThenDesktop contacts;
        NativeProductivity reader(clock, nullptr, nullptr, &contacts);
        reader.connectContacts();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("contacts"), 20000);
        QCOMPARE(reader.contacts().size(), 1);

        reader.connectContacts();
        QTRY_VERIFY_WITH_TIMEOUT(!reader.loading().contains("contacts"), 20000);
        QCOMPARE(
            reader.errors().value("contacts"),
            "The address book couldn't be reached. Open Evolution or GNOME Contacts, then connect again.");
        QCOMPARE(reader.contacts().first().name, "Kept Contact");
    }
};

QTEST_GUILESS_MAIN(NativeProductivityNoServiceTest)
#include "NativeProductivityNoServiceTest.moc"
