#include "model/common/DomainError.h"
#include "platform/EdsSchema.h"
#include "platform/calendar/DesktopCalendar.h"
#include "platform/calendar/DesktopNotes.h"
#include "platform/contacts/DesktopContacts.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// The sentence the call threw; empty when it threw none.
QString thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DomainError &failure) {
        return failure.message();
    }
    return {};
}

} // namespace

// Runs where no GSettings schema is installed (XDG_DATA_DIRS leads to an empty folder): the
// calendar service's client would end the process as it made its registry. Nothing of it is
// made, and every view that reads the service says why it cannot.
class EdsWithoutSchemasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCalendarSaysItCannotBeRead()
    {
        DesktopCalendar backend;
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        store.start();
        store.add(u"calendarNextEvent"_s);
        store.add(u"remindersToday"_s);
        QVERIFY(backend.isStarted());
        QTRY_COMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::notInstalled);
        QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::notInstalled);
        QTRY_COMPARE(store.calendarMessage(), EdsSchema::missingSentence(u"Evolution's calendars"_s));
        QTRY_COMPARE(store.reminderMessage(), EdsSchema::missingSentence(u"Evolution's task lists"_s));
        QVERIFY(store.calendarMessage().contains(u"XDG_DATA_DIRS"_s));
        // Asking again changes nothing, and ends at once.
        QVERIFY(!QCoro::waitFor(backend.requestAccess(CalendarBackend::Kind::events)));
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::notInstalled);
        QVERIFY(store.events().isEmpty());
        QVERIFY(!store.error());
    }

    void memosAndContactsSayTheyCannotBeRead()
    {
        DesktopNotes notes;
        QVERIFY(!notes.isAvailable({}));
        QCOMPARE(thrown([&] { notes.newest({}); }), EdsSchema::missingSentence(u"Evolution's memo lists"_s));
        DesktopContacts contacts;
        QCOMPARE(thrown([&] { contacts.read({}, 10); }), EdsSchema::missingSentence(u"The address book"_s));
    }
};

QTEST_GUILESS_MAIN(EdsWithoutSchemasTest)
#include "EdsWithoutSchemasTest.moc"
