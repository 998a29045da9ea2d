/*
 * Serves calendar events and reminders from the .ics files of one folder, parsed with libical. No
 * parsed data is kept: a query lists the folder and parses its files afresh. events() works in the
 * caller's thread and sends each calendar through collectEvents(), which expands recurrences and
 * keeps what overlaps the window. Reminders are read and saved on pool threads by free functions
 * that get their own copies of the folder and the reminder. A file watcher announces changes on
 * disk, and access requests are answered from what the setters stored.
 */
#include "support/IcsCalendarBackend.h"

#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <libical/ical.h>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

// Larger files are not calendars a person keeps; reading them would stall the main thread.
constexpr qint64 largestFile = 32 * 1024 * 1024;
// Bounds the walk through one recurrence rule, so a rule of seconds over years cannot stall a load.
constexpr int maximumRecurrenceSteps = 100'000;

// Freeing a component also frees its children and properties, so the raw pointers handed around
// below are valid only while the ComponentPtr of their root lives.
struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree
{
    void operator()(icalrecur_iterator *iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// Strings from libical functions ending in _r belong to the caller and must go back through
// libical's own memory function.
struct BufferFree
{
    void operator()(char *buffer) const { icalmemory_free_buffer(buffer); }
};
using BufferPtr = std::unique_ptr<char, BufferFree>;

QStringList calendarFiles(const QString &folder)
{
    const QDir directory(folder);
    // Sorting by name gives files, and so events and reminders, a steady order. Links and
    // unreadable files are left out, and a missing folder gives an empty list.
    const QStringList names = directory.entryList(
        { QStringLiteral("*.ics") }, QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names) {
        paths.append(directory.filePath(name));
    }
    return paths;
}

ComponentPtr parseFile(const QString &path)
{
    QFile file(path);
    // The size is checked before anything is read. A file that is too large, cannot be opened or
    // does not parse gives a null pointer, which calendarsIn() turns into an empty list.
    if (file.size() > largestFile || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return ComponentPtr(icalparser_parse_string(bytes.constData()));
}

// Collected first: libical keeps one iteration cursor per parent, so nested walks over the
// same parent would disturb each other.
QList<icalcomponent *> childComponents(icalcomponent *parent, icalcomponent_kind kind)
{
    QList<icalcomponent *> found;
    for (icalcomponent *child = icalcomponent_get_first_component(parent, kind); child;
         child = icalcomponent_get_next_component(parent, kind)) {
        found.append(child);
    }
    return found;
}

// The list is complete before the caller walks it, so markCompleted() can remove properties while
// looping over it.
QList<icalproperty *> properties(icalcomponent *component, icalproperty_kind kind)
{
    QList<icalproperty *> found;
    for (icalproperty *property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind)) {
        found.append(property);
    }
    return found;
}

// A file holds one calendar, or several, which the parser wraps in a root component.
QList<icalcomponent *> calendarsIn(icalcomponent *root)
{
    if (!root) {
        return {};
    }
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        return { root };
    }
    return childComponents(root, ICAL_VCALENDAR_COMPONENT);
}

QString text(const char *value)
{
    // A null pointer, which libical returns for a property that is absent, becomes an empty
    // string.
    return QString::fromUtf8(value);
}

// The zone a TZID names: a VTIMEZONE of the enclosing calendar first, else the system's zone
// database. An unknown TZID leaves the time floating (local).
const icaltimezone *zoneOf(icalcomponent *owner, icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char *tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid) {
        return nullptr;
    }
    // Climbs from the event or reminder to the calendar that holds the VTIMEZONE. A zone found
    // here belongs to the parsed calendar, so a time that carries it must not outlive the root.
    for (icalcomponent *component = owner; component; component = icalcomponent_get_parent(component)) {
        if (const icaltimezone *zone = icalcomponent_get_timezone(component, tzid)) {
            return zone;
        }
    }
    // This lookup knows the identifiers libical gives its own built-in zones; the one after it
    // takes plain location names such as Europe/Berlin.
    if (const icaltimezone *zone = icaltimezone_get_builtin_timezone_from_tzid(tzid)) {
        return zone;
    }
    return icaltimezone_get_builtin_timezone(tzid);
}

icaltimetype resolved(icalcomponent *owner, icalproperty *property, icaltimetype value)
{
    // A date has no zone and a UTC time already has its own, so a TZID is looked up only for the
    // remaining times.
    if (!icaltime_is_date(value) && !icaltime_is_utc(value)) {
        if (const icaltimezone *zone = zoneOf(owner, property)) {
            value.zone = zone;
        }
    }
    return value;
}

// Turns a libical time into local time. A null time or an impossible date or clock time gives an
// invalid QDateTime, which callers test for.
QDateTime toDateTime(const icaltimetype &time)
{
    if (icaltime_is_null_time(time)) {
        return {};
    }
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid()) {
        return {};
    }
    if (icaltime_is_date(time)) {
        // An all-day date becomes the first moment of that day in local time, which need not be
        // 00:00 where the clock changes at midnight.
        return date.startOfDay();
    }
    // A leap second is shown as the second before it.
    const QTime clock(time.hour, time.minute, std::min(time.second, 59));
    if (!clock.isValid()) {
        return {};
    }
    if (icaltime_is_utc(time)) {
        return QDateTime(date, clock, Qt::UTC).toLocalTime();
    }
    if (time.zone) {
        // The instant is kept and only its display becomes local: 09:00 in Europe/Berlin in
        // January is 08:00 UTC.
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone));
    }
    // A floating time names no zone, so its clock reading is taken as local time.
    return QDateTime(date, clock);
}

// The same instant in the form of `like` (a date, a zoned or a floating time), for the
// recurrence iterator.
icaltimetype toIcalTime(const QDateTime &instant, const icaltimetype &like)
{
    if (like.zone && !icaltime_is_date(like)) {
        return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), 0, like.zone);
    }
    const QDateTime local = instant.toLocalTime();
    // The null date already carries the date flag, so only year, month and day need filling in for
    // an all-day start.
    icaltimetype time = icaltime_is_date(like) ? icaltime_null_date() : icaltime_null_time();
    time.year = local.date().year();
    time.month = local.date().month();
    time.day = local.date().day();
    if (!icaltime_is_date(like)) {
        time.hour = local.time().hour();
        time.minute = local.time().minute();
        time.second = local.time().second();
    }
    return time;
}

// Reads the first property of `kind` as local time; `value` must be the libical getter for that
// same kind. A missing property gives an invalid time.
QDateTime propertyTime(icalcomponent *owner, icalproperty_kind kind,
                       icaltimetype (*value)(const icalproperty *))
{
    icalproperty *property = icalcomponent_get_first_property(owner, kind);
    if (!property) {
        return {};
    }
    return toDateTime(resolved(owner, property, value(property)));
}

// A component without a UID is known by its place: the third one in work.ics is "work.ics#2". Such
// an identifier holds only while the order in the file stays the same, and whoever looks it up
// must count as its maker did.
QString identifierOf(icalcomponent *component, const QString &fileName, int index)
{
    const QString uid = text(icalcomponent_get_uid(component));
    return uid.isEmpty() ? fileName + QLatin1Char('#') + QString::number(index) : uid;
}

struct CalendarInfo
{
    QString title;
    QColor color;
};

CalendarInfo calendarInfo(icalcomponent *calendar, const QString &path)
{
    CalendarInfo info;
    if (icalproperty *name = icalcomponent_get_first_property(calendar, ICAL_NAME_PROPERTY)) {
        info.title = text(icalproperty_get_name(name));
    }
    // NAME goes first, then the first X-WR-CALNAME that is not empty, and last the file name
    // without its final suffix, so team.work.ics becomes "team.work".
    for (icalproperty *property : properties(calendar, ICAL_X_PROPERTY)) {
        if (info.title.isEmpty() && qstrcmp(icalproperty_get_x_name(property), "X-WR-CALNAME") == 0) {
            info.title = text(icalproperty_get_x(property));
        }
    }
    if (info.title.isEmpty()) {
        info.title = QFileInfo(path).completeBaseName();
    }
    if (icalproperty *color = icalcomponent_get_first_property(calendar, ICAL_COLOR_PROPERTY)) {
        info.color = QColor::fromString(text(icalproperty_get_color(color)));
    }
    return info;
}

// A start and how long each occurrence lasts: whole days for all-day events, seconds otherwise.
struct Span
{
    QDateTime start;
    qint64 days = 0;
    qint64 seconds = 0;

    QDateTime endFrom(const QDateTime &occurrence, bool allDay) const
    {
        // Days are added on the calendar because a day can last 23 or 25 hours. A two-day event
        // over a clock change still ends at the start of a day, which adding 48 hours would miss.
        return allDay ? occurrence.date().addDays(days).startOfDay() : occurrence.addSecs(seconds);
    }
};

Span spanOf(icalcomponent *event, const icaltimetype &start, bool allDay)
{
    Span span;
    span.start = toDateTime(start);
    QDateTime end;
    if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        end = propertyTime(event, ICAL_DTEND_PROPERTY, icalproperty_get_dtend);
    } else if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        // For an all-day event only whole days count: a duration of one week is 604,800 seconds,
        // which gives 7 days.
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        end = allDay ? span.start.date().addDays(seconds / 86'400).startOfDay() : span.start.addSecs(seconds);
    } else if (allDay) {
        // An all-day event without an end lasts its one day.
        end = span.start.date().addDays(1).startOfDay();
    } else {
        end = span.start;
    }
    // An end that is unreadable or before the start makes the event one without length, so `days`
    // and `seconds` are never negative.
    if (!end.isValid() || end < span.start) {
        end = span.start;
    }
    span.days = span.start.date().daysTo(end.date());
    span.seconds = span.start.secsTo(end);
    return span;
}

// The window includes its start and excludes its end. For 10:00 to 12:00, an event from 09:00 to
// 10:00 is out, one starting at 12:00 is out, and one without length at 10:00 is in.
bool overlaps(const QDateTime &start, const QDateTime &end, const QDateTime &windowStart,
              const QDateTime &windowEnd)
{
    if (start >= windowEnd) {
        return false;
    }
    // An event without length counts where it happens.
    return end > windowStart || (end == start && start >= windowStart);
}

QList<QDateTime> recurrenceTimes(icalcomponent *event, icalproperty_kind kind)
{
    QList<QDateTime> times;
    for (icalproperty *property : properties(event, kind)) {
        icaltimetype value = icaltime_null_time();
        if (kind == ICAL_EXDATE_PROPERTY) {
            value = icalproperty_get_exdate(property);
        } else {
            const icaldatetimeperiodtype date = icalproperty_get_rdate(property);
            // An extra date may be a single time or a period. Only the start of a period is used,
            // as the length of an occurrence comes from the event's Span.
            value = icaltime_is_null_time(date.time) ? date.period.start : date.time;
        }
        const QDateTime time = toDateTime(resolved(event, property, value));
        if (time.isValid()) {
            times.append(time);
        }
    }
    return times;
}

// The starts of a recurring event's occurrences that can overlap the window: its start, the
// rule's and the extra dates, less the excluded and the separately stored ones.
QList<QDateTime> occurrenceStarts(icalcomponent *event, const icaltimetype &start, const Span &span,
                                  bool allDay, const QDateTime &windowStart, const QDateTime &windowEnd,
                                  const QList<QDateTime> &overridden)
{
    // The event's own start is an occurrence even when the rule does not produce it; if the rule
    // does, the duplicate is removed below.
    QList<QDateTime> starts { span.start };
    // The earliest start that could still reach into the window: for a two-hour event and a window
    // from 10:00 that is 08:00. All-day events get one more day to spare.
    const QDateTime earliest
        = allDay ? windowStart.addDays(-span.days - 1) : windowStart.addSecs(-span.seconds);
    for (icalproperty *rule : properties(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        IteratorPtr iterator(icalrecur_iterator_new(recurrence, start));
        if (!iterator) {
            continue;
        }
        // Skip ahead to the window where the rule allows it (not with a count of occurrences).
        if (recurrence.count == 0 && earliest > span.start) {
            icalrecur_iterator_set_start(iterator.get(), toIcalTime(earliest, start));
        }
        // A rule with a count is walked from the event's start, so the steps before the window use
        // up the bound too. For a rule that fires each second, 100,000 steps cover about 27.8
        // hours.
        for (int step = 0; step < maximumRecurrenceSteps; ++step) {
            icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next)) {
                break;
            }
            // Zone and date flag are taken from the event's start, so that toDateTime() converts
            // an occurrence just as it converts the start.
            next.zone = start.zone;
            next.is_date = start.is_date;
            const QDateTime occurrence = toDateTime(next);
            // The iterator goes forward in time, so the first occurrence at or after the window's
            // end finishes this rule.
            if (!occurrence.isValid() || occurrence >= windowEnd) {
                break;
            }
            starts.append(occurrence);
        }
    }
    // Extra dates are added wherever they lie; collectEvents() drops those outside the window.
    starts.append(recurrenceTimes(event, ICAL_RDATE_PROPERTY));

    const QList<QDateTime> excluded = recurrenceTimes(event, ICAL_EXDATE_PROPERTY);
    // std::unique removes only equal neighbours, so the list has to be sorted first.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts.removeIf([&](const QDateTime &occurrence) {
        // Compared as instants, so an excluded or overridden time matches even when it is written
        // in another zone than the event's start.
        return excluded.contains(occurrence) || overridden.contains(occurrence);
    });
    return starts;
}

void collectEvents(icalcomponent *calendar, const QString &path, const QDateTime &windowStart,
                   const QDateTime &windowEnd, QList<CalendarEvent> &into)
{
    const CalendarInfo info = calendarInfo(calendar, path);
    const QString fileName = QFileInfo(path).fileName();
    const QList<icalcomponent *> events = childComponents(calendar, ICAL_VEVENT_COMPONENT);

    // Occurrences stored as their own components replace the ones their rule would give.
    QHash<QString, QList<QDateTime>> overridden;
    // A pass of its own, because a replacement may stand before or after the recurring event it
    // belongs to. The two are matched by their shared UID within this calendar.
    for (icalcomponent *event : events) {
        const QDateTime recurrenceId
            = propertyTime(event, ICAL_RECURRENCEID_PROPERTY, icalproperty_get_recurrenceid);
        if (recurrenceId.isValid()) {
            overridden[text(icalcomponent_get_uid(event))].append(recurrenceId);
        }
    }

    int index = 0;
    for (icalcomponent *event : events) {
        // Counted before the checks that skip an event, so one without a usable start does not
        // shift the identifiers of those after it.
        const int position = index++;
        icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!startProperty) {
            continue;
        }
        const icaltimetype start = resolved(event, startProperty, icalproperty_get_dtstart(startProperty));
        const bool allDay = icaltime_is_date(start);
        const Span span = spanOf(event, start, allDay);
        if (!span.start.isValid()) {
            continue;
        }

        CalendarEvent base;
        base.identifier = identifierOf(event, fileName, position);
        base.title = text(icalcomponent_get_summary(event));
        base.isAllDay = allDay;
        base.location = text(icalcomponent_get_location(event));
        base.notes = text(icalcomponent_get_description(event));
        if (icalproperty *url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY)) {
            const QUrl link(text(icalproperty_get_url(url)));
            if (link.isValid() && !link.isEmpty()) {
                base.url = link;
            }
        }
        base.calendarTitle = info.title;
        base.calendarColor = info.color;

        // A component with a RECURRENCE-ID stands for one occurrence, so it is not expanded even
        // if it also carries a rule.
        const bool recurring = !icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)
            && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));
        const QList<QDateTime> starts = recurring
            ? occurrenceStarts(event, start, span, allDay, windowStart, windowEnd,
                               overridden.value(text(icalcomponent_get_uid(event))))
            : QList<QDateTime> { span.start };
        for (const QDateTime &occurrence : starts) {
            const QDateTime end = span.endFrom(occurrence, allDay);
            // Needed for recurring events too, since their list begins with the event's own start
            // and takes in extra dates, however far from the window.
            if (overlaps(occurrence, end, windowStart, windowEnd)) {
                // All occurrences share the identifier and texts of `base` and differ only in
                // their dates.
                CalendarEvent instance = base;
                instance.startDate = occurrence;
                instance.endDate = end;
                into.append(std::move(instance));
            }
        }
    }
}

bool isIncomplete(icalcomponent *todo)
{
    // Either sign is enough to count as done: a COMPLETED time without a matching status does, and
    // so does the status alone.
    return icalcomponent_get_status(todo) != ICAL_STATUS_COMPLETED
        && !icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
}

CalendarReminder reminderOf(icalcomponent *todo, const QString &identifier, const QString &listTitle)
{
    CalendarReminder reminder;
    reminder.identifier = identifier;
    reminder.title = text(icalcomponent_get_summary(todo));
    reminder.notes = text(icalcomponent_get_description(todo));
    reminder.listTitle = listTitle;
    reminder.completed = !isIncomplete(todo);
    if (icalproperty *due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype value = resolved(todo, due, icalproperty_get_due(due));
        const QDateTime instant = toDateTime(value);
        if (instant.isValid()) {
            reminder.dueDate = instant.date();
            // A due date without a clock time leaves dueTime unset, so an all-day reminder can be
            // told from one due at midnight.
            if (!icaltime_is_date(value)) {
                reminder.dueTime = instant.time();
            }
        }
    }
    return reminder;
}

// Runs on a worker thread: it touches nothing but the files.
QList<CalendarReminder> readReminders(const QString &folder)
{
    QList<CalendarReminder> reminders;
    for (const QString &path : calendarFiles(folder)) {
        // Held for the whole pass over the file, as the calendars and reminders below point into
        // it.
        const ComponentPtr root = parseFile(path);
        const QString fileName = QFileInfo(path).fileName();
        int index = 0;
        for (icalcomponent *calendar : calendarsIn(root.get())) {
            const QString listTitle = calendarInfo(calendar, path).title;
            for (icalcomponent *todo : childComponents(calendar, ICAL_VTODO_COMPONENT)) {
                // Completed reminders are counted too, and the count runs on across the calendars
                // of a file. writeCompletion() counts the same way, so an identifier made from a
                // position finds its reminder again.
                const int position = index++;
                if (isIncomplete(todo)) {
                    reminders.append(reminderOf(todo, identifierOf(todo, fileName, position), listTitle));
                }
            }
        }
    }
    return reminders;
}

void markCompleted(icalcomponent *todo, bool completed)
{
    // The old marks go first in both directions, so completing a reminder twice does not leave two
    // COMPLETED times in it.
    for (icalproperty_kind kind : { ICAL_COMPLETED_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY }) {
        for (icalproperty *property : properties(todo, kind)) {
            // Removing only detaches the property from its component; it then has to be freed
            // separately.
            icalcomponent_remove_property(todo, property);
            icalproperty_free(property);
        }
    }
    if (completed) {
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
        // The COMPLETED time is written in UTC, as the iCalendar format requires. The component
        // takes over the new property and frees it with itself.
        icalcomponent_add_property(
            todo,
            icalproperty_new_completed(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
    } else {
        icalcomponent_set_status(todo, ICAL_STATUS_NEEDSACTION);
    }
}

// Gives the text of the whole file again. Children of any kind are taken from a wrapping root, so
// parts that are not calendars are written back as well.
QByteArray serialised(icalcomponent *root)
{
    QByteArray bytes;
    // A root wrapping several calendars is not itself written: its calendars are.
    const QList<icalcomponent *> parts = icalcomponent_isa(root) == ICAL_XROOT_COMPONENT
        ? childComponents(root, ICAL_ANY_COMPONENT)
        : QList<icalcomponent *> { root };
    for (icalcomponent *part : parts) {
        const BufferPtr buffer(icalcomponent_as_ical_string_r(part));
        bytes.append(buffer.get());
    }
    return bytes;
}

// Writes the reminder's completed flag into its file: nothing when saved, else why not.
QString writeCompletion(const QString &folder, const CalendarReminder &reminder)
{
    for (const QString &path : calendarFiles(folder)) {
        const ComponentPtr root = parseFile(path);
        const QString fileName = QFileInfo(path).fileName();
        int index = 0;
        for (icalcomponent *calendar : calendarsIn(root.get())) {
            for (icalcomponent *todo : childComponents(calendar, ICAL_VTODO_COMPONENT)) {
                // The index moves on at each comparison, matching or not, which keeps it in step
                // with readReminders().
                if (identifierOf(todo, fileName, index++) != reminder.identifier) {
                    continue;
                }
                // Only the identifier and the completed flag of the passed reminder are used; its
                // title, notes and due date are not written.
                markCompleted(todo, reminder.completed);
                try {
                    // The whole root is written, not just this calendar, because the other
                    // calendars of the file would otherwise be lost.
                    AtomicFile::write(path, serialised(root.get()));
                } catch (const IoError &failure) {
                    // The failure travels back from the pool thread as text, and saveReminder()
                    // turns it into a DomainError for its caller.
                    return QStringLiteral("The reminder could not be saved: ") + failure.message();
                }
                return {};
            }
        }
    }
    // Reached when the file was removed, can no longer be parsed, or holds no reminder with this
    // identifier.
    return QStringLiteral("The reminder could not be saved: it is no longer in the calendar folder.");
}

} // namespace

IcsCalendarBackend::IcsCalendarBackend(const QString &folder, QObject *parent)
    : CalendarBackend(parent)
    , m_folder(folder)
{
    // Files added to the folder get a watch of their own here before changed() goes out, so later
    // edits to them are noticed too.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFiles();
        Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A file replaced by a rename loses its watch; take up the new one.
        watchFiles();
        Q_EMIT changed();
    });
    if (QFileInfo(m_folder).isDir()) {
        m_watcher.addPath(m_folder);
    }
    watchFiles();
}

void IcsCalendarBackend::watchFiles()
{
    const QStringList watched = m_watcher.files();
    for (const QString &path : calendarFiles(m_folder)) {
        // Only paths without a watch are added, so this can be called after each change.
        if (!watched.contains(path)) {
            m_watcher.addPath(path);
        }
    }
}

void IcsCalendarBackend::setAccess(Kind kind, Access access)
{
    permission(kind).access = access;
}

// Without a value, a request leaves the access as it is and reports whether that is full access.
void IcsCalendarBackend::setRequestAnswer(Kind kind, std::optional<bool> granted)
{
    permission(kind).answer = granted;
}

void IcsCalendarBackend::setRequestError(Kind kind, std::optional<QString> description)
{
    permission(kind).error = std::move(description);
}

CalendarBackend::Access IcsCalendarBackend::access(Kind kind) const
{
    return permission(kind).access;
}

QCoro::Task<bool> IcsCalendarBackend::requestAccess(Kind kind)
{
    // The backend may be destroyed while the coroutine is suspended; the guard is then null, and
    // the members below must not be touched.
    const QPointer<IcsCalendarBackend> guard(this);
    // The answer comes later, as a permission prompt's would.
    co_await QCoro::sleepFor(0ms);
    if (!guard) {
        co_return false;
    }
    Permission &asked = permission(kind);
    // A stored error goes before a stored answer and leaves the access unchanged.
    if (asked.error) {
        throw DomainError(*asked.error);
    }
    if (asked.answer) {
        // The answer is kept, so access() reports it from now on, as after a real prompt.
        asked.access = *asked.answer ? Access::fullAccess : Access::denied;
    }
    co_return asked.access == Access::fullAccess;
}

QList<CalendarEvent> IcsCalendarBackend::events(const QDateTime &start, const QDateTime &end)
{
    QList<CalendarEvent> events;
    for (const QString &path : calendarFiles(m_folder)) {
        const ComponentPtr root = parseFile(path);
        for (icalcomponent *calendar : calendarsIn(root.get())) {
            collectEvents(calendar, path, start, end, events);
        }
    }
    return events;
}

QCoro::Task<QList<CalendarReminder>> IcsCalendarBackend::incompleteReminders()
{
    // Read off the main thread, as the desktop service's fetch is; nothing of this object is
    // used after the wait, so the backend may go away meanwhile.
    QFuture<QList<CalendarReminder>> reading = QtConcurrent::run(readReminders, m_folder);
    co_return co_await reading;
}

QCoro::Task<> IcsCalendarBackend::saveReminder(CalendarReminder reminder)
{
    // Checked before the write is started, so a simulated failure leaves the files untouched.
    if (m_saveError) {
        throw DomainError(*m_saveError);
    }
    // Written off the main thread, as the desktop service saves; nothing of this object is used
    // after the wait, so the backend may go away meanwhile.
    QFuture<QString> writing = QtConcurrent::run(writeCompletion, m_folder, std::move(reminder));
    const QString failure = co_await writing;
    if (!failure.isEmpty()) {
        throw DomainError(failure);
    }
}
