#pragma once

#include "platform/CalendarBackend.h"

#include <QFileSystemWatcher>
#include <QString>
#include <array>
#include <optional>

// A calendar store kept as a folder of iCalendar (.ics) files: the events (VEVENT) and to-dos
// (VTODO) of every file count, each file being one calendar or list. Completing a reminder
// writes its file back. The access answers are settable, so access handling can be exercised
// without a desktop calendar service.
class IcsCalendarBackend : public CalendarBackend
{
    Q_OBJECT

public:
    explicit IcsCalendarBackend(const QString &folder, QObject *parent = nullptr);

    QString folder() const { return m_folder; }

    // Access starts as full access for both kinds.
    void setAccess(Kind kind, Access access);
    // What later access requests answer: granted or refused, which makes the access full or
    // denied. Without an answer a request leaves the access as it is.
    void setRequestAnswer(Kind kind, std::optional<bool> granted);
    // Makes later access requests fail with this description.
    void setRequestError(Kind kind, std::optional<QString> description);
    // Makes later saves fail with this description, leaving the files as they are.
    void setSaveError(std::optional<QString> description) { m_saveError = std::move(description); }

    Access access(Kind kind) const override;
    QCoro::Task<bool> requestAccess(Kind kind) override;
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override;
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override;
    QCoro::Task<> saveReminder(CalendarReminder reminder) override;

private:
    struct Permission
    {
        Access access = Access::fullAccess;
        std::optional<bool> answer;
        std::optional<QString> error;
    };

    Permission &permission(Kind kind) { return m_permissions[static_cast<size_t>(kind)]; }
    const Permission &permission(Kind kind) const { return m_permissions[static_cast<size_t>(kind)]; }
    void watchFiles();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    std::array<Permission, 2> m_permissions;
    std::optional<QString> m_saveError;
};
