/*
 * Sets up an AppStore with made-up but consistent figures, so that widget tiles can be drawn
 * without the user's own state. The constructor does the work in one pass and in a fixed order: it
 * fills the environment, makes the store, freezes its clock, sets the configuration and the
 * service readings, and then publishes one reading for each connected or weather kind. Readings
 * are found by widget id, so m_widgets keeps the very widgets whose ids were published, and
 * widget() swaps an option-less widget for the one with a reading. The static functions at the end
 * hold the sample figures and touch no store.
 */
#include "ui/library/LibraryPreviews.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/catalog/WidgetGroup.h"
#include "model/common/BoundedFile.h"
#include "model/configuration/WidgetOption.h"
#include "platform/CalendarBackend.h"
#include "platform/EmptyCredentialStore.h"
#include "platform/PrivateBase.h"
#include "services/media/MediaService.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "services/windows/ZoomMeetingService.h"
#include "store/AppStore.h"
#include "store/RemoteRefresh.h"
#include "ui/UiLog.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Larger than any configuration the program writes; a bigger file is not read.
constexpr qint64 largestConfiguration = 16 * 1024 * 1024;

// Given in UTC, so the sample date does not depend on the zone of the machine.
QDateTime previewInstant()
{
    return QDateTime::fromSecsSinceEpoch(LibraryPreviews::instant, Qt::UTC);
}

// The one event of the preview calendar: a review an hour after the preview instant. Full
// access, no reminders, nothing is written.
class PreviewCalendar : public CalendarBackend
{
public:
    // With the instant at 16:09 UTC the event runs from 17:09 to 17:39, half an hour long.
    PreviewCalendar()
    {
        m_event.identifier = u"preview"_s;
        m_event.title = u"Design review"_s;
        m_event.startDate = previewInstant().addSecs(3600);
        m_event.endDate = m_event.startDate.addSecs(1800);
    }

    Access access(Kind) const override { return Access::fullAccess; }
    QCoro::Task<bool> requestAccess(Kind) override { co_return true; }
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override
    {
        // An overlap test that leaves out events merely touching the range: asking for 17:39 to
        // 18:00 gives nothing, as the event ends at 17:39, while 17:30 to 18:00 gives it.
        if (m_event.startDate < end && m_event.endDate > start) {
            return { m_event };
        }
        return {};
    }
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override { co_return {}; }
    QCoro::Task<> saveReminder(CalendarReminder) override { co_return; }

private:
    CalendarEvent m_event;
};

// The configuration kept for the diagnostic stores, when there is a readable, valid one;
// nothing is ever written back, not even a copy of a broken file.
std::optional<DockConfiguration> savedConfiguration(const QString &folder)
{
    // The folder is checked before any file in it is opened; a refusal counts the same as having
    // no configuration.
    if (!PrivateBase::isPrivate(folder)) {
        return std::nullopt;
    }
    const BoundedFile::Result file = BoundedFile::read(
        QDir(folder).filePath(QString::fromLatin1(DataPaths::configFileName)), largestConfiguration);
    if (!file) {
        return std::nullopt;
    }
    // Both parsing and validating may throw. A failure ends as a log line and an empty result, so
    // the constructor goes on with the configuration the store started with.
    try {
        DockConfiguration configuration = DockConfiguration::fromJson(file.bytes);
        configuration.validate();
        return configuration;
    } catch (const std::exception &failure) {
        qCWarning(lcShell) << "The previews' configuration could not be read:" << failure.what();
        return std::nullopt;
    }
}

// Each call makes a new id. A reading published for one sample is therefore not found through a
// second sample of the same kind, and the caller has to keep the widget it published for. The
// timezone goes into every sample, so a sample never has empty options and LibraryPreviews::widget
// hands it back as it is.
DockWidget sampleWidget(const QString &kind)
{
    DockWidget widget { QUuid::createUuid(), kind, QString(), {} };
    widget.options.insert(QString(WidgetOption::timezone), u"America/Chicago"_s);
    if (kind == "pomodoro"_L1) {
        widget.options.insert(QString(WidgetOption::remaining), u"1245"_s);
        widget.options.insert(QString(WidgetOption::sessions), u"1"_s);
    } else if (kind == "timer"_L1) {
        widget.options.insert(QString(WidgetOption::remaining), u"300"_s);
    }
    return widget;
}

// Keeps the order of the pairs. The texts are decoded as UTF-8, so signs beyond ASCII may stand in
// the literals.
QList<ServiceMetric> metricList(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<ServiceMetric> result;
    for (const auto &[label, value] : pairs) {
        result.append(ServiceMetric { QString::fromUtf8(label), QString::fromUtf8(value) });
    }
    return result;
}

// Looks the group up by its name and decides at the first match. Without a group of that name the
// answer is false for every kind, and value() would pass the quota kinds on to its later rules.
bool isAiKind(const QString &kind)
{
    for (const WidgetGroup &group : Catalog::groups()) {
        if (group.name == "AI"_L1) {
            return group.kinds.contains(kind);
        }
    }
    return false;
}

} // namespace

// The credentials and the calendar are made before the store because its environment borrows them.
// They are also declared before m_store, which matches the order in which they have to outlive it.
LibraryPreviews::LibraryPreviews()
    : m_credentials(std::make_unique<EmptyCredentialStore>())
    , m_calendar(std::make_unique<PreviewCalendar>())
{
    const QString folder = configurationFolder();
    AppStoreEnvironment environment;
    // Without a private runtime folder there is no configuration to read from.
    if (!folder.isEmpty()) {
        environment.paths = DataPaths::inFolder(folder);
    }
    // The pictures and the clipboard history are the user's own, wherever the configuration is.
    environment.paths.dataFolder = AppStore::defaultStorageDirectory();
    // The environment is moved into the store below, so everything it is to carry has to be set
    // before that.
    environment.diagnostic = true;
    environment.platformReads = false;
    // Plain pointers: ownership stays with the two members, which must live as long as the store
    // does.
    environment.credentials = m_credentials.get();
    environment.calendar = m_calendar.get();
    m_store = std::make_unique<AppStore>(std::move(environment));
    AppStore &store = *m_store;

    const QDateTime now = previewInstant();
    // The sample event is counted from the same instant, so it stays an hour ahead however late
    // the library is opened.
    store.setFrozenDate(now);

    // A saved configuration wins over the one the store started with. Fahrenheit is set in both
    // cases, to go with sample weather of 72° and highs of 74, 73 and 71.
    DockConfiguration configuration = savedConfiguration(folder).value_or(store.config());
    configuration.fahrenheit = true;
    store.setConfig(configuration);

    MetricsSnapshot snapshot;
    // The current figures agree with the ends of the histories below: 20 closes the CPU line and
    // 76 the memory line. Change them together, or a tile's number will not fit its chart.
    snapshot.cpu = 20;
    snapshot.memory = 76;
    snapshot.disk = 42;
    snapshot.download = 2'340'000;
    snapshot.upload = 780'000;
    store.system().setSnapshot(snapshot);
    store.system().setCpuHistory({ 10, 12, 8, 18, 20, 12, 28, 18, 16, 20 });
    store.system().setRamHistory({ 64, 66, 70, 69, 71, 74, 72, 76 });
    store.system().setNetworkHistory({});
    // 52 °C now, from nine readings of eight sensors.
    store.temperature().showReadings({ 40, 42, 41, 44, 48, 46, 50, 49, 52 }, 8);
    store.zoom().setConnected(true);
    store.zoom().showReading({ { ZoomAction::microphone, u"Mute"_s },
                               { ZoomAction::video, u"Stop Video"_s },
                               { ZoomAction::share, u"Share Screen"_s },
                               { ZoomAction::leave, u"Leave Meeting"_s } },
                             4, u"12:45"_s);

    // The reading is dated at the frozen instant, so no time has passed since it was taken and the
    // position stays at 78 of 240 seconds, about a third of the way.
    PlaybackSnapshot playing;
    playing.title = u"A moment of focus"_s;
    playing.artist = u"Your music"_s;
    playing.duration = 240;
    playing.elapsed = 78;
    playing.playing = true;
    playing.timestamp = now;
    store.media().showReading(playing);

    // Programs a Linux desktop runs, largest first by memory.
    const auto process = [](qint32 pid, const char *name, quint64 memory, double cpu) {
        // The memory figures used below are bytes: 268'435'456 is 256 MiB, 167'772'160 is 160 MiB
        // and 134'217'728 is 128 MiB.
        return ProcessUsage { ProcessReading { pid, 0, QString::fromUtf8(name), 0, memory }, cpu };
    };
    store.processes().showRows({ process(1, "Firefox", 268'435'456, 12.4),
                                 process(2, "Xorg", 167'772'160, 4.8),
                                 process(3, "Spotify", 134'217'728, 2.1) });

    // Read back from the store instead of reusing the local copy, so that whatever the store holds
    // by now is kept. The two tasks replace the saved to-dos; they are not added to them.
    configuration = store.config();
    configuration.todos = { TodoItem { QUuid::createUuid(), u"Plan the day"_s, false },
                            TodoItem { QUuid::createUuid(), u"Make something great"_s, false } };
    store.setConfig(configuration);

    // The preview calendar grants access: loading gives the one event and the "nothing to
    // list" lines of the calendar and reminder widgets.
    store.loadCalendar();
    store.loadReminders();

    RemoteRefresh &remote = store.remoteValues();
    // One sample per kind, made once: the id kept in m_widgets is the id its reading is published
    // under. The today clock is matched by its id, whatever its family, because it shows the
    // weather too. The two tests are separate, so for a kind that met both, the weather reading
    // would be published last.
    for (const WidgetDefinition &definition : Catalog::items()) {
        const DockWidget widget = sampleWidget(definition.id);
        m_widgets.insert(definition.id, widget);
        if (definition.family == WidgetFamily::integration) {
            remote.publish(widget.id, value(definition.id, now));
        }
        if (definition.family == WidgetFamily::weather || definition.id == "todayClock"_L1) {
            remote.publish(widget.id, weatherSample());
        }
    }
}

LibraryPreviews::~LibraryPreviews()
{
    // The store holds on to the calendar and the credentials.
    m_store.reset();
}

DockWidget LibraryPreviews::widget(const DockWidget &widget) const
{
    if (!widget.options.isEmpty()) {
        return widget;
    }
    // The sample comes back with its own id, under which its reading was published; the caller's
    // id and title are not carried over. The result is meant for drawing, not for adding to a
    // dock.
    return m_widgets.value(widget.kind, widget);
}

QList<double> LibraryPreviews::sampleSeries()
{
    return { 8, 7, 9, 8, 10, 9, 12, 11, 13, 15, 14, 16, 13, 18, 17, 19, 22, 21, 24 };
}

QList<double> LibraryPreviews::contributionSeries()
{
    QList<double> result;
    result.reserve(245);
    for (int i = 0; i < 245; ++i) {
        // The products are taken before the remainders. As 17 and 11 share no factor, the first
        // test blanks each eleventh day; the others run from 0 to 12. Days 1, 2 and 3 give 7, 1
        // and 8, while day 11 would give 12 but is blanked. No random numbers are used, so the
        // grid looks the same on every run.
        result.append(17 * i % 11 == 0 ? 0 : 7 * i % 13);
    }
    return result;
}

RemoteValue LibraryPreviews::weatherSample()
{
    WeatherSnapshot weather;
    weather.city = u"San Francisco"_s;
    weather.wind = 12;
    weather.sunrise = u"6:42 AM"_s;
    weather.sunset = u"7:25 PM"_s;
    // Highs, lows and days belong together by index: the first day, 2026-09-10, has 74 and 59. It
    // is also the date of the frozen instant, so the three lists and the instant have to move
    // together.
    weather.highs = { 74, 73, 71 };
    weather.lows = { 59, 58, 57 };
    weather.days = { u"2026-09-10"_s, u"2026-09-11"_s, u"2026-09-12"_s };
    weather.hourly = { { u"12:00"_s, 72 }, { u"13:00"_s, 73 }, { u"14:00"_s, 74 } };

    RemoteValue value;
    value.value = u"72°"_s;
    value.subtitle = u"Partly cloudy"_s;
    value.symbol = u"cloud.sun.fill"_s;
    // Dated by the real clock, unlike the rest of the sample, so the reading's age is counted from
    // when it was built and not from the frozen instant.
    value.updated = QDateTime::currentDateTimeUtc();
    value.weather = std::move(weather);
    return value;
}

// Each rule sets the headline and its subtitle. Numbers, metrics, rows and quota windows stay
// empty unless the matching rule fills them, and the symbol set at the top holds for all kinds. As
// in weatherSample, the update time is the real one.
RemoteValue LibraryPreviews::value(const QString &kind, const QDateTime &now)
{
    RemoteValue result;
    result.symbol = u"cloud.sun.fill"_s;
    result.updated = QDateTime::currentDateTimeUtc();
    const auto set = [&result](const QString &value, const QString &subtitle) {
        result.value = value;
        result.subtitle = subtitle;
    };

    // The first rule that matches decides; the exact kinds of the AI group come before the
    // group itself, and the contribution grid before the rest of its service.
    if (kind.startsWith("revenue"_L1)) {
        set(kind == "revenueDodoPayments"_L1 ? u"$8,920"_s : u"$12,450"_s, u"Net revenue · 30d"_s);
    } else if (kind.startsWith("shopify"_L1)) {
        set(u"$12,450"_s, u"Today · +12.8%"_s);
        result.numbers = sampleSeries();
        // The three metrics fit together: $12,450 shared among 89 orders is just under $140 each.
        result.metrics = metricList({ { "Sales", "$12.4K" }, { "Orders", "89" }, { "AOV", "$139" } });
    } else if (kind.startsWith("stock"_L1) || kind.startsWith("crypto"_L1)) {
        set(kind.startsWith("stock"_L1) ? u"319.68"_s : u"$61,420"_s, u"+1.38%"_s);
        result.numbers = sampleSeries();
        // Stock and crypto kinds share these rows; the first repeats the stock headline of 319.68.
        result.rows = { ServiceRow { u"AAPL"_s, u"AAPL"_s, u"319.68"_s, std::nullopt },
                        ServiceRow { u"MSFT"_s, u"MSFT"_s, u"428.79"_s, std::nullopt } };
    } else if (kind == "geminiAPIUsage"_L1) {
        set(u"1.24M"_s, u"Tokens · local estimate"_s);
    } else if (kind == "analyticsClaudeCodeStatus"_L1) {
        set(u"Thinking"_s, u"Claude Code"_s);
    } else if (kind == "perplexityUsage"_L1) {
        set(u"245"_s, u"Pro searches left"_s);
    } else if (kind == "analyticsCursorUsage"_L1) {
        set(u"$28.40"_s, u"Team usage · 30d"_s);
    } else if (isAiKind(kind)) {
        set(u"80%"_s, u"Remaining"_s);
        // The short window agrees with the headline: 20 percent used leaves the 80% shown. Window
        // lengths are in minutes, 300 for five hours and 10'080 for seven days, while the resets
        // are added in seconds, two hours and two days after `now`.
        result.usageWindows = { UsageWindow { u"five"_s, u"5h"_s, 20, 300, now.addSecs(7200) },
                                UsageWindow { u"week"_s, u"Week"_s, 38, 10'080, now.addSecs(172'800) } };
    } else if (kind == "analyticsGitHubContributions"_L1) {
        set(u"8"_s, u"Today 8 · Week 42 · Streak 6d"_s);
        // The figures 8, 42 and 6d stand both in the subtitle above and in the metrics below, so a
        // change to one needs the other.
        result.numbers = contributionSeries();
        result.metrics = metricList({ { "Today", "8" }, { "7 days", "42" }, { "Streak", "6d" } });
    } else if (kind.startsWith("analyticsGitHub"_L1)) {
        set(u"12"_s, u"Unread"_s);
        result.numbers = sampleSeries();
        result.metrics = metricList({ { "Unread", "12" }, { "PRs", "4" }, { "Stars", "128" } });
    } else if (kind.startsWith("analyticsSupabase"_L1)) {
        set(u"12.4K"_s, u"REST calls · 24h"_s);
        result.metrics = metricList({ { "REST", "12.4K" }, { "Auth", "842" }, { "Disk", "42%" } });
    } else if (kind.startsWith("analyticsResend"_L1)) {
        set(u"128"_s, u"Sent today"_s);
        result.metrics = metricList({ { "Today", "128" }, { "Month", "2.4K" }, { "Delivered", "98%" } });
    } else if (kind == "analyticsDubOverview"_L1) {
        set(u"12.4K"_s, u"Clicks"_s);
        result.metrics = metricList({ { "Clicks", "12.4K" }, { "Leads", "128" }, { "Sales", "32" } });
    } else if (kind.startsWith("social"_L1)) {
        set(u"12.4K"_s, kind == "socialYouTube"_L1 ? u"Subscribers"_s : u"Followers"_s);
    } else if (kind.startsWith("gmail"_L1)) {
        set(u"12"_s, u"Unread messages"_s);
        result.rows
            = { ServiceRow { u"mail"_s, u"Your weekly update"_s, u"Alex · 10:42 AM"_s, std::nullopt } };
    } else if (kind.startsWith("productivityLinear"_L1)) {
        set(u"12"_s, u"Assigned to you"_s);
        result.metrics = metricList({ { "Active", "12" }, { "Overdue", "2" } });
    } else {
        set(u"12.4K"_s, u"Visitors · 7d"_s);
        // A kind that no rule above knows ends here, so a newly added connected kind shows visitor
        // figures until it gets a rule of its own.
        result.numbers = sampleSeries();
    }
    return result;
}

QString LibraryPreviews::configurationFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!PrivateBase::isPrivate(runtime)) {
        return {};
    }
    // Only the path is put together here. The check above covers the parent folder;
    // savedConfiguration checks this folder itself before reading from it.
    return QDir(runtime).filePath(u"Halvorn-diagnostic"_s);
}
