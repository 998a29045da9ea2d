#include "platform/calendar/DesktopCalendar.h"

#include "model/common/DomainError.h"
#include "platform/PluginModule.h"
#include "platform/calendar/CalendarModule.h"

#include <QPointer>

namespace {

const QString moduleName = QStringLiteral("calendar");

DomainError serviceUnavailable()
{
    return DomainError(QStringLiteral("The desktop's calendar service is not available."));
}

} // namespace

DesktopCalendar::DesktopCalendar(QObject *parent)
    : CalendarBackend(parent)
{
}

DesktopCalendar::~DesktopCalendar() = default;

void DesktopCalendar::setNeeded(bool needed)
{
    if (needed) {
        start();
    } else {
        stop();
    }
}

bool DesktopCalendar::start()
{
    if (m_backend) {
        return true;
    }
    auto *module = PluginModule::load<CalendarModule>(moduleName);
    if (!module) {
        return false;
    }
    m_backend = module->createBackend();
    connect(m_backend.get(), &CalendarBackend::changed, this, &CalendarBackend::changed);
    return true;
}

void DesktopCalendar::stop()
{
    if (!m_backend) {
        return;
    }
    // Reads still waiting for the service end with the backend; what was shown goes with it.
    m_backend.reset();
    Q_EMIT changed();
}

CalendarBackend::Access DesktopCalendar::access(Kind kind) const
{
    return m_backend ? m_backend->access(kind) : Access::notDetermined;
}

QCoro::Task<bool> DesktopCalendar::requestAccess(Kind kind)
{
    if (!start()) {
        throw serviceUnavailable();
    }
    // The backend may be stopped while the request waits; the answer then no longer matters.
    const QPointer<CalendarBackend> backend(m_backend.get());
    QCoro::Task<bool> asking = backend->requestAccess(kind);
    const bool granted = co_await asking;
    co_return granted &&backend;
}

QList<CalendarEvent> DesktopCalendar::events(const QDateTime &start, const QDateTime &end)
{
    return m_backend ? m_backend->events(start, end) : QList<CalendarEvent>();
}

CalendarSchedule DesktopCalendar::schedule(const QDateTime &start, const QDateTime &end)
{
    return m_backend ? m_backend->schedule(start, end) : CalendarSchedule();
}

QCoro::Task<QList<CalendarReminder>> DesktopCalendar::incompleteReminders()
{
    if (!m_backend) {
        co_return {};
    }
    QCoro::Task<QList<CalendarReminder>> fetching = m_backend->incompleteReminders();
    co_return co_await fetching;
}

QCoro::Task<> DesktopCalendar::saveReminder(CalendarReminder reminder)
{
    if (!m_backend) {
        throw serviceUnavailable();
    }
    // A backend stopped meanwhile ends the save itself; nothing of this object is used after it.
    QCoro::Task<> saving = m_backend->saveReminder(std::move(reminder));
    co_await saving;
}
