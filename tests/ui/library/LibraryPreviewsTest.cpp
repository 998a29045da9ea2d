/*
 * Tests the sample data that the library's cards are drawn from: the value made for each kind of
 * widget, the store filled with sample state, and the widget chosen for an entry. The environment
 * is first pointed to a temporary home with a private runtime folder, which the tests share. Most
 * of them build a LibraryPreviews of their own and look at its store. The later ones change the
 * runtime folder or the configuration file in it, to check what is read, what is refused and that
 * nothing is written.
 */
#include "ui/library/LibraryPreviews.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/JsonWriter.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/AssetStore.h"
#include "services/media/MediaService.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "store/AppStore.h"
#include "support/FifoWatchdog.h"
#include "support/Files.h"
#include "support/HostileFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The samples count from this fixed moment in UTC, so the expected times depend on neither the
// clock nor the time zone of the machine.
QDateTime previewInstant()
{
    return QDateTime::fromSecsSinceEpoch(LibraryPreviews::instant, Qt::UTC);
}

// Every path below a folder with its size and modification time: what a run may not change.
QStringList tree(const QString &folder)
{
    // Folders are listed along with files. A file that is created and removed again between two
    // calls can therefore still show, through the changed time of the folder that held it.
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        result.append(info.filePath() + u' ' + QString::number(info.size()) + u' '
                      + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    // QDirIterator promises no order, so two listings of the same tree are comparable only once
    // sorted.
    result.sort();
    return result;
}

} // namespace

// The preview store the library's cards draw against, in a temporary home whose runtime
// folder holds the diagnostic configuration.
class LibraryPreviewsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString runtime() const { return m_home.filePath(u"run"_s); }

private Q_SLOTS:
    // Runs once before the tests. The data, configuration, cache, temporary and runtime folders
    // all lie below m_home, so one listing of that folder covers them all.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(u"cache"_s)));
        qputenv("TMPDIR", QFile::encodeName(m_home.filePath(u"tmp"_s)));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        QVERIFY(QDir(m_home.path()).mkpath(u"run/Halvorn-diagnostic"_s));
        QVERIFY(QDir(m_home.path()).mkpath(u"tmp"_s));
        // Folders made by mkpath get their permissions from the umask, which may let others in.
        // Both are narrowed to the owner, since a runtime folder that others can enter is not used
        // for the configuration.
        for (const QString &folder : { runtime(), QString(runtime() + u"/Halvorn-diagnostic"_s) }) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    // "numbers" and "windows" are expected counts, not contents. "metrics" holds each label and
    // value joined by a space, in the order they are shown.
    void valueFollowsTheRulesInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("numbers");
        QTest::addColumn<QStringList>("metrics");
        QTest::addColumn<int>("windows");

        const QStringList none;
        QTest::newRow("revenue") << u"revenueStripe"_s << u"$12,450"_s << u"Net revenue · 30d"_s << 0 << none
                                 << 0;
        QTest::newRow("revenue outside every group")
            << u"revenueLemonSqueezy"_s << u"$12,450"_s << u"Net revenue · 30d"_s << 0 << none << 0;
        QTest::newRow("Dodo Payments")
            << u"revenueDodoPayments"_s << u"$8,920"_s << u"Net revenue · 30d"_s << 0 << none << 0;
        // The 19 numbers here and the 245 of the contributions row match the lengths that
        // samplesHaveTheirFigures checks for the two sample series.
        QTest::newRow("shop") << u"shopifyTrends"_s << u"$12,450"_s << u"Today · +12.8%"_s << 19
                              << QStringList { u"Sales $12.4K"_s, u"Orders 89"_s, u"AOV $139"_s } << 0;
        QTest::newRow("stock") << u"stockChart"_s << u"319.68"_s << u"+1.38%"_s << 19 << none << 0;
        QTest::newRow("crypto") << u"cryptoWatchlist"_s << u"$61,420"_s << u"+1.38%"_s << 19 << none << 0;
        // The AI group's own kinds come before the group's rule.
        QTest::newRow("Gemini before the group")
            << u"geminiAPIUsage"_s << u"1.24M"_s << u"Tokens · local estimate"_s << 0 << none << 0;
        QTest::newRow("Claude Code") << u"analyticsClaudeCodeStatus"_s << u"Thinking"_s << u"Claude Code"_s
                                     << 0 << none << 0;
        QTest::newRow("Perplexity") << u"perplexityUsage"_s << u"245"_s << u"Pro searches left"_s << 0 << none
                                    << 0;
        QTest::newRow("Cursor team") << u"analyticsCursorUsage"_s << u"$28.40"_s << u"Team usage · 30d"_s << 0
                                     << none << 0;
        // The 80% is what remains after the 20 in the first of the two usage windows, so the two
        // figures have to change together.
        QTest::newRow("AI plan") << u"claudePlanUsage"_s << u"80%"_s << u"Remaining"_s << 0 << none << 2;
        QTest::newRow("Codex") << u"codexUsage"_s << u"80%"_s << u"Remaining"_s << 0 << none << 2;
        QTest::newRow("Codex gauge") << u"codexUsageGauge"_s << u"80%"_s << u"Remaining"_s << 0 << none << 2;
        // The contribution grid before the rest of its service.
        QTest::newRow("contributions")
            << u"analyticsGitHubContributions"_s << u"8"_s << u"Today 8 · Week 42 · Streak 6d"_s << 245
            << QStringList { u"Today 8"_s, u"7 days 42"_s, u"Streak 6d"_s } << 0;
        QTest::newRow("GitHub overview") << u"analyticsGitHubOverview"_s << u"12"_s << u"Unread"_s << 19
                                         << QStringList { u"Unread 12"_s, u"PRs 4"_s, u"Stars 128"_s } << 0;
        QTest::newRow("Supabase overview")
            << u"analyticsSupabaseOverview"_s << u"12.4K"_s << u"REST calls · 24h"_s << 0
            << QStringList { u"REST 12.4K"_s, u"Auth 842"_s, u"Disk 42%"_s } << 0;
        QTest::newRow("Resend") << u"analyticsResend"_s << u"128"_s << u"Sent today"_s << 0
                                << QStringList { u"Today 128"_s, u"Month 2.4K"_s, u"Delivered 98%"_s } << 0;
        QTest::newRow("Dub") << u"analyticsDubOverview"_s << u"12.4K"_s << u"Clicks"_s << 0
                             << QStringList { u"Clicks 12.4K"_s, u"Leads 128"_s, u"Sales 32"_s } << 0;
        QTest::newRow("YouTube") << u"socialYouTube"_s << u"12.4K"_s << u"Subscribers"_s << 0 << none << 0;
        QTest::newRow("TikTok") << u"socialTikTok"_s << u"12.4K"_s << u"Followers"_s << 0 << none << 0;
        QTest::newRow("Instagram") << u"socialInstagram"_s << u"12.4K"_s << u"Followers"_s << 0 << none << 0;
        QTest::newRow("Gmail") << u"gmailLatest"_s << u"12"_s << u"Unread messages"_s << 0 << none << 0;
        QTest::newRow("Linear") << u"productivityLinearOverview"_s << u"12"_s << u"Assigned to you"_s << 0
                                << QStringList { u"Active 12"_s, u"Overdue 2"_s } << 0;
        // This row and the two after it match none of the special rules, so they share one general
        // result: "12.4K", the visitors subtitle and 19 numbers.
        QTest::newRow("Plausible falls through")
            << u"analyticsPlausible"_s << u"12.4K"_s << u"Visitors · 7d"_s << 19 << none << 0;
        QTest::newRow("Dropbox falls through")
            << u"dropbox"_s << u"12.4K"_s << u"Visitors · 7d"_s << 19 << none << 0;
        QTest::newRow("Zoom falls through")
            << u"zoomMeeting"_s << u"12.4K"_s << u"Visitors · 7d"_s << 19 << none << 0;
    }

    void valueFollowsTheRulesInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, subtitle);
        QFETCH(int, numbers);
        QFETCH(QStringList, metrics);
        QFETCH(int, windows);

        // The same instant goes into the sample and into the expected windows, so their end times
        // can be compared exactly.
        const QDateTime now = previewInstant();
        const RemoteValue sample = LibraryPreviews::value(kind, now);
        QCOMPARE(sample.value, value);
        QCOMPARE(sample.subtitle, subtitle);
        QVERIFY(!sample.loading && !sample.failed);
        QCOMPARE(sample.symbol, u"cloud.sun.fill"_s);
        QVERIFY(!sample.weather);
        QCOMPARE(sample.numbers.size(), numbers);
        // Flattened to text so that a single comparison covers the number of metrics, their order,
        // labels and values.
        QStringList shown;
        for (const ServiceMetric &metric : sample.metrics) {
            shown.append(metric.label + u' ' + metric.value);
        }
        QCOMPARE(shown, metrics);
        // A failed comparison leaves the function here. The at(0) and at(1) below are thus reached
        // only with the expected count, which is 0 or 2 in the rows.
        QCOMPARE(sample.usageWindows.size(), windows);
        if (windows > 0) {
            // The length is in minutes: 5 hours are 5 × 60 = 300. This window ends 7200 seconds,
            // or two hours, after the sample instant.
            QCOMPARE(sample.usageWindows.at(0),
                     (UsageWindow { u"five"_s, u"5h"_s, 20, 300, now.addSecs(7200) }));
            // A week is 7 × 24 × 60 = 10,080 minutes, and 172,800 seconds put its end two days
            // ahead.
            QCOMPARE(sample.usageWindows.at(1),
                     (UsageWindow { u"week"_s, u"Week"_s, 38, 10'080, now.addSecs(172'800) }));
        }
    }

    void samplesHaveTheirFigures()
    {
        const QList<double> contributions = LibraryPreviews::contributionSeries();
        QCOMPARE(contributions.size(), 245);
        // These fifteen values agree with index × 7 modulo 13, except that 12 appears as 0. Index
        // 3 gives 21, which leaves 8; index 11 gives 77, which leaves 12 and so becomes 0. Index
        // 13 is the first where the pattern starts over.
        QCOMPARE(contributions.first(15), (QList<double> { 0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 0, 6, 0, 7 }));
        QCOMPARE(LibraryPreviews::sampleSeries().size(), 19);
        QCOMPARE(LibraryPreviews::sampleSeries().last(), 24.0);

        const RemoteValue stock = LibraryPreviews::value(u"stockWatchlist"_s, previewInstant());
        QCOMPARE(stock.rows,
                 (QList<ServiceRow> { { u"AAPL"_s, u"AAPL"_s, u"319.68"_s, std::nullopt },
                                      { u"MSFT"_s, u"MSFT"_s, u"428.79"_s, std::nullopt } }));
        const RemoteValue mail = LibraryPreviews::value(u"gmailUnreadSummary"_s, previewInstant());
        QCOMPARE(mail.rows,
                 (QList<ServiceRow> {
                     { u"mail"_s, u"Your weekly update"_s, u"Alex · 10:42 AM"_s, std::nullopt } }));
    }

    // Goes through the store part by part, then through the catalog, to show that each kind has a
    // sample widget and that readings exist for just the kinds that should have one.
    void storeHoldsTheSampleState()
    {
        LibraryPreviews previews;
        AppStore &store = previews.store();
        QVERIFY(store.isDiagnostic());
        // The store's clock stands at the sample instant. The event and the playing position below
        // are measured from it.
        QCOMPARE(store.now(), previewInstant());
        QVERIFY(store.config().fahrenheit);
        QCOMPARE(store.config().todos.size(), 2);
        QCOMPARE(store.config().todos.at(0).text, u"Plan the day"_s);
        QCOMPARE(store.config().todos.at(1).text, u"Make something great"_s);
        QVERIFY(!store.config().todos.at(0).completed);
        QCOMPARE(store.system().snapshot().cpu, 20.0);
        QCOMPARE(store.system().ramHistory().last(), 76.0);
        // 52 °C from nine readings of eight sensors, whatever sensors this machine has.
        QCOMPARE(store.temperature().celsius(), std::optional(52.0));
        QCOMPARE(store.temperature().history(), QList<double>({ 40, 42, 41, 44, 48, 46, 50, 49, 52 }));
        QCOMPARE(store.temperature().sensorCount(), 8);
        // Something playing, and the programs of the top apps, rather than empty states.
        QVERIFY(store.media().isConnected());
        QCOMPARE(store.media().snapshot().title, u"A moment of focus"_s);
        QCOMPARE(store.media().snapshot().artist, u"Your music"_s);
        QVERIFY(store.media().snapshot().playing);
        // The position is asked for at a given instant because the sample is playing. At the
        // sample instant it is 78 seconds into a track of 240.
        QCOMPARE(store.media().snapshot().position(previewInstant()), 78.0);
        QCOMPARE(store.media().snapshot().duration, 240.0);
        QCOMPARE(store.processes().rows().size(), 3);
        QCOMPARE(store.processes().rows().first().reading.name, u"Firefox"_s);
        // Asks for the sorted list instead of the rows as stored, so this checks the order that
        // the sort puts them in.
        QCOMPARE(store.processes().sorted(false).first().cpu, std::optional(12.4));
        QCOMPARE(store.events().size(), 1);
        QCOMPARE(store.events().first().title, u"Design review"_s);
        // One hour after the store's own time, so the event is still to come when the card is
        // drawn.
        QCOMPARE(store.events().first().startDate, previewInstant().addSecs(3600));
        QCOMPARE(store.calendarMessage(), u"No upcoming events"_s);
        // Polled, unlike the values above, so the text may still arrive while the event loop runs.
        QTRY_COMPARE(store.reminderMessage(), u"No incomplete reminders"_s);

        // One sample widget per kind; a reading for the connected ones, the weather for the
        // weather family and the today clock, and nothing for the rest.
        QCOMPARE(previews.widgets().size(), Catalog::items().size());
        for (const WidgetDefinition &definition : Catalog::items()) {
            const DockWidget sample = previews.widgets().value(definition.id);
            QCOMPARE(sample.kind, definition.id);
            QCOMPARE(sample.options.value(u"timezone"_s), u"America/Chicago"_s);
            // Readings are stored under the id of the sample widget, not under its kind. Asking
            // contains first keeps "no reading" apart from the empty value that a plain lookup
            // might return.
            const std::optional<RemoteValue> value = store.remote().contains(sample.id)
                ? std::optional(store.remote().value(sample.id))
                : std::nullopt;
            const bool weather
                = definition.family == WidgetFamily::weather || definition.id == "todayClock"_L1;
            // Checks both directions: a reading that is missing fails, and so does one for a kind
            // that should have none. It also has to come before the weather checks, which
            // dereference the value.
            QCOMPARE(value.has_value(), weather || definition.family == WidgetFamily::integration);
            if (weather) {
                QCOMPARE(value->value, u"72°"_s);
                QCOMPARE(value->weather->city, u"San Francisco"_s);
            }
        }
        // Widget options are text, so the numbers are compared as strings.
        QCOMPARE(previews.widgets().value(u"pomodoro"_s).options.value(u"remaining"_s), u"1245"_s);
        QCOMPARE(previews.widgets().value(u"pomodoro"_s).options.value(u"sessions"_s), u"1"_s);
        QCOMPARE(previews.widgets().value(u"timer"_s).options.value(u"remaining"_s), u"300"_s);
    }

    void widgetForAnEntry()
    {
        LibraryPreviews previews;
        // An option-less widget is drawn as its kind's sample.
        const DockWidget plain { QUuid::createUuid(), u"cpu"_s, {}, {} };
        QCOMPARE(previews.widget(plain), previews.widgets().value(u"cpu"_s));
        // One with options of its own, as it is.
        const DockWidget launcher {
            QUuid::createUuid(), u"appLauncher"_s, u"Files"_s, { { u"path"_s, u"/x"_s } }
        };
        QCOMPARE(previews.widget(launcher), launcher);
        // A kind outside the catalog has no sample.
        const DockWidget unknown { QUuid::createUuid(), u"teleporter"_s, {}, {} };
        QCOMPARE(previews.widget(unknown), unknown);
    }

    // The previews read the diagnostic configuration from the private runtime folder and write
    // nothing anywhere: not there, not in the home, not in the temporary folder.
    void readsTheDiagnosticConfigurationAndWritesNothing()
    {
        // Starts from the default configuration and changes only the profile name, which is then
        // the sign that the file was really read.
        DockConfiguration saved;
        saved.profiles.first().name = u"Studio"_s;
        QVERIFY(
            writeFile(runtime() + u"/Halvorn-diagnostic/config.json"_s, JsonWriter::write(saved.toJson())));
        // The listing compares times in milliseconds. The pause puts any later write at a
        // different time from the one just made, so a rewrite of the same size would still show.
        QTest::qWait(20);
        const QStringList before = tree(m_home.path());
        {
            LibraryPreviews previews;
            QCOMPARE(previews.store().config().profiles.first().name, u"Studio"_s);
            // Sample changes are made, and never saved.
            QVERIFY(previews.store().config().fahrenheit);
            // Runs the event loop for half a second, giving a delayed save the time to happen.
            QTest::qWait(500);
        }
        QCOMPARE(tree(m_home.path()), before);
    }

    // The configuration comes from the runtime folder, the pictures and the clipboard history
    // from the default data folder.
    void picturesAndClipboardFromTheDefaultDataFolder()
    {
        LibraryPreviews previews;
        const QString data = AppStore::defaultStorageDirectory();
        // Makes sure that the default folder lies inside the temporary home, not the real one,
        // before the two stores are compared with it.
        QVERIFY2(data.startsWith(m_home.filePath(u"data/"_s)), qPrintable(data));
        QCOMPARE(previews.store().assets().root(), data);
        QCOMPARE(previews.store().clipboard().root(), data);
        QCOMPARE(previews.store().paths().configFile, runtime() + u"/Halvorn-diagnostic/config.json"_s);
    }

    // Whatever lies where the diagnostic configuration belongs, the previews are made at once
    // from the defaults.
    void aHostileDiagnosticConfigurationIsPassedOver_data() { HostileFiles::addRows(); }
    void aHostileDiagnosticConfigurationIsPassedOver()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        const QString path = runtime() + u"/Halvorn-diagnostic/config.json"_s;
        // An earlier test leaves an ordinary configuration file at this path. It has to go before
        // something else can be put in its place.
        QFile::remove(path);
        QVERIFY(HostileFiles::make(*hostile, path));
        // Runs at every way out, including a failed check. Both calls are needed, because
        // QFile::remove takes away a file or FIFO but not a folder, and removeRecursively takes
        // away a folder. The path is held by reference, so it must be declared before the guard.
        const auto remove = qScopeGuard([&path] {
            QFile::remove(path);
            QDir(path).removeRecursively();
        });
        // Opening a FIFO for reading can block until something writes to it, which would hang the
        // test. The watchdog therefore has to exist before the previews are built, and the check
        // after them tells whether it had to step in.
        const FifoWatchdog watchdog({ path }, std::chrono::seconds(5));
        LibraryPreviews previews;
        QVERIFY2(!watchdog.fired(), "the previews waited on a FIFO");
        // "Everyday" is the name of the first profile in the defaults, so seeing it means that
        // nothing was taken from the path.
        QCOMPARE(previews.store().config().profiles.first().name, u"Everyday"_s);
    }

    void readsNothingFromARuntimeFolderOthersCanEnter()
    {
        // Read and execute permission for others lets them list the folder and enter it, while the
        // owner keeps full access. The refusal is thus about who else can get in, not about the
        // program being unable to read.
        QVERIFY(QFile::setPermissions(runtime(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadOther | QFile::ExeOther));
        // The runtime folder is shared by the whole test class, so it goes back to owner-only even
        // when a check below fails.
        const auto restore = qScopeGuard([this] {
            QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // An empty path is how the refusal is reported. The previews are still made, and show the
        // default profile.
        QVERIFY(LibraryPreviews::configurationFolder().isEmpty());
        LibraryPreviews previews;
        QCOMPARE(previews.store().config().profiles.first().name, u"Everyday"_s);
    }
};

QTEST_MAIN(LibraryPreviewsTest)
#include "LibraryPreviewsTest.moc"
