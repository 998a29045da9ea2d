#include "services/commandbar/CommandBarModel.h"

#include "model/commandbar/CommandUsageStore.h"
#include "model/common/BackgroundPool.h"
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/commandbar/CommandBarOperations.h"
#include "support/ManualClock.h"
#include "support/MemoryPasteboard.h"
#include "support/RecordingOpener.h"
#include "support/TakenSharedPool.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What the bar reads and asks for, written down.
class RecordingOperations : public CommandBarOperations
{
public:
    explicit RecordingOperations(const QString &dataFolder)
        : folder(dataFolder)
        , history(dataFolder)
    {
    }

    QList<CommandSources::App> apps() const override { return installed; }
    bool clipboardEnabled() const override { return enabled; }
    ClipboardStore &clipboard() const override { return history; }
    void addWidget(const QString &kind) override { added.append(kind); }
    QString dataFolder() const override { return folder; }
    bool openAddress(const QUrl &address) override
    {
        addresses.append(address.toString());
        return opens;
    }

    QString folder;
    mutable ClipboardStore history;
    QList<CommandSources::App> installed;
    bool enabled = true;
    QStringList added;
    QStringList addresses;
    // Whether the desktop has something to open an address with.
    bool opens = true;
};

QString pasted(const MemoryPasteboard &pasteboard)
{
    return pasteboard.text();
}

QStringList ids(const QList<CommandItem> &items)
{
    QStringList found;
    for (const CommandItem &item : items) {
        found.append(item.id);
    }
    return found;
}

void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();
    if (modified.isValid()) {
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

QStringList appIds(const QList<CommandItem> &items)
{
    QStringList found;
    for (const CommandItem &item : items) {
        if (item.kind == CommandItem::Kind::app) {
            found.append(item.id);
        }
    }
    return found;
}

// More apps than the bar makes items for at once, and one named `name` among them.
QList<CommandSources::App> longAppList(const QString &filler, const QString &name)
{
    QList<CommandSources::App> apps;
    for (qsizetype i = 0; i < CommandBarModel::appsMadeAtOnce; ++i) {
        apps.append({ u"/apps/%1%2.desktop"_s.arg(filler).arg(i), u"%1 Tool %2"_s.arg(filler).arg(i) });
    }
    apps.append({ u"/apps/%1.desktop"_s.arg(name.toLower()), name });
    return apps;
}

} // namespace

class CommandBarModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpeningReadsUsageAndHistory();
    void opensOverAnUnreadableHistory_data();
    void opensOverAnUnreadableHistory();
    void filesAreSearchedAfterAPauseInTyping();
    void aSearchNeedsNoSharedThread();
    void aSearchKeepsTheNewest25Files();
    void theNewestAreFoundAmongThousandsOfMatches();
    void shrinkingResultsPullTheSelectionBack();
    void aLongAppListIsMadeOffTheMainThread();
    void appItemsAreMadeWhileQtsSharedPoolIsTaken();
    void aNewAppListReplacesOneBeingMade_data();
    void aNewAppListReplacesOneBeingMade();
    void clipboardEntriesFollowTheSetting();
    void activation_data();
    void activation();
    void anAddressTheDesktopCannotOpenKeepsTheBar();
    void copyingAPathIsNotAUse();
    void eachRecomputeCountsOnce();

private:
    CommandBarModel &model();

    QTemporaryDir m_root;
    QString m_installedEntry;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<RecordingOperations> m_operations;
    std::unique_ptr<ManualClock> m_clock;
    RecordingOpener m_opener;
    MemoryPasteboard m_pasteboard;
    std::unique_ptr<CommandBarModel> m_model;
};

void CommandBarModelTest::initTestCase()
{
    // Only entries of the application folders start; this one is installed.
    QVERIFY(QDir(m_root.path()).mkpath(u"share/applications"_s));
    qputenv("XDG_DATA_HOME", m_root.filePath(u"share"_s).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_root.filePath(u"none"_s).toLocal8Bit());
    m_installedEntry = m_root.filePath(u"share/applications/alder.desktop"_s);
    writeFile(m_installedEntry, "[Desktop Entry]\nType=Application\nName=Alder\nExec=true\n");
}

void CommandBarModelTest::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<QTemporaryDir>();
    m_operations = std::make_unique<RecordingOperations>(m_data->path());
    m_clock = std::make_unique<ManualClock>();
    m_opener.requests.clear();
    m_pasteboard.setText(QString());
    m_model.reset();
}

void CommandBarModelTest::cleanup()
{
    m_model.reset();
}

CommandBarModel &CommandBarModelTest::model()
{
    if (!m_model) {
        m_model = std::make_unique<CommandBarModel>(*m_operations, m_opener, m_pasteboard, *m_clock,
                                                    m_home->path());
    }
    return *m_model;
}

void CommandBarModelTest::firstOpeningReadsUsageAndHistory()
{
    CommandUsage usage;
    usage.record(u"app:/a"_s, m_clock->now());
    CommandUsageStore::save(usage, m_data->path());
    m_operations->history.record({ ClipboardEntry::Kind::text, u"kept text"_s, std::nullopt });

    model().opened();
    QCOMPARE(model().usage(), usage);
    QVERIFY(m_operations->history.isLoaded());
    // An empty query asks the calculation alone, which has nothing to say.
    QVERIFY(model().results().isEmpty());
    QCOMPARE(model().selection(), 0);

    // Read once a process: a later change of the file is not read again.
    CommandUsageStore::save({}, m_data->path());
    model().opened();
    QCOMPARE(model().usage(), usage);
}

void CommandBarModelTest::opensOverAnUnreadableHistory_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::newRow("a later version") << R"({"entries": [], "version": 2})"_ba;
    QTest::newRow("not JSON") << "quokka"_ba;
    QTest::newRow("a FIFO") << QByteArray();
}

void CommandBarModelTest::opensOverAnUnreadableHistory()
{
    QFETCH(QByteArray, index);
    const QString path = m_operations->history.indexPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (index.isEmpty()) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeFile(path, index);
    }

    model().opened();
    model().setQuery(u"quokka"_s);
    QTRY_VERIFY(m_operations->history.isLoaded());
    model().setQuery(u"quokk"_s);
    for (const CommandItem &item : model().results()) {
        QVERIFY(item.kind != CommandItem::Kind::clipboard);
    }
    // The history keeps its sentence for the panel, and the file is left as it was.
    try {
        m_operations->history.load();
        QFAIL("The history read as if it were sound.");
    } catch (const DomainError &failure) {
        QCOMPARE(failure.message(),
                 u"Your clipboard history couldn't be read. It has been kept at \u2068"_s + path
                     + u"\u2069."_s);
    }
    if (!index.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), index);
    }
}

void CommandBarModelTest::filesAreSearchedAfterAPauseInTyping()
{
    writeFile(m_home->filePath(u"report.txt"_s), "x");
    model().opened();

    // One character: ranked at once, nothing searched.
    model().setQuery(u"r"_s);
    QCOMPARE(m_clock->pendingCount(), 0);
    QVERIFY(!model().isSearchingFiles());

    // Three quick characters: one search, 0.15 s after the last.
    model().setQuery(u"re"_s);
    m_clock->advance(std::chrono::milliseconds(100));
    model().setQuery(u"rep"_s);
    m_clock->advance(std::chrono::milliseconds(100));
    model().setQuery(u"repo"_s);
    QCOMPARE(m_clock->pendingCount(), 1);
    m_clock->advance(std::chrono::milliseconds(149));
    QVERIFY(!model().isSearchingFiles());
    m_clock->advance(std::chrono::milliseconds(1));
    QVERIFY(model().isSearchingFiles());
    QCOMPARE(m_clock->pendingCount(), 0);
    QTRY_VERIFY(!model().isSearchingFiles());
    QCOMPARE(ids(model().files()), QStringList { u"file:"_s + m_home->filePath(u"report.txt"_s) });
    QVERIFY(ids(model().results()).contains(u"file:"_s + m_home->filePath(u"report.txt"_s)));

    // A further character keeps the old files for that one ranking, and a blank-padded single
    // character stops a running search, whose answer is then dropped.
    model().setQuery(u"repor"_s);
    QVERIFY(ids(model().results()).contains(u"file:"_s + m_home->filePath(u"report.txt"_s)));
    QVERIFY(model().files().isEmpty());
    m_clock->advance(std::chrono::milliseconds(150));
    QVERIFY(model().isSearchingFiles());
    model().setQuery(u" r "_s);
    QVERIFY(!model().isSearchingFiles());
    QTest::qWait(100);
    QVERIFY(model().files().isEmpty());
    QVERIFY(!ids(model().results()).contains(u"file:"_s + m_home->filePath(u"report.txt"_s)));
}

// A walk of the home folder may wait on a hung mount: it takes no thread of the shared pool, and
// ends while another task holds all of them.
void CommandBarModelTest::aSearchNeedsNoSharedThread()
{
    writeFile(m_home->filePath(u"report.txt"_s), "x");
    model().opened();
    const TakenSharedPool taken;
    model().setQuery(u"repo"_s);
    m_clock->advance(std::chrono::milliseconds(150));
    QVERIFY(model().isSearchingFiles());
    QTRY_VERIFY_WITH_TIMEOUT(!model().isSearchingFiles(), 20000);
    QCOMPARE(ids(model().files()), QStringList { u"file:"_s + m_home->filePath(u"report.txt"_s) });
}

void CommandBarModelTest::aSearchKeepsTheNewest25Files()
{
    // 40 matches with a day between each, written oldest-named newest so that names and dates
    // disagree; a folder below home holds some of them; one file does not match.
    QVERIFY(QDir(m_home->path()).mkpath(u"projects/old"_s));
    const QDateTime newest = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString folder = i % 3 == 0 ? m_home->filePath(u"projects/old"_s) : m_home->path();
        const QString path = u"%1/Plan-%2.md"_s.arg(folder).arg(40 - i, 2, 10, QChar(u'0'));
        writeFile(path, "x", newest.addDays(-i));
        expected.append(u"file:"_s + path);
    }
    writeFile(m_home->filePath(u"other.md"_s), "x", newest.addDays(1));

    model().opened();
    model().setQuery(u"plan"_s);
    m_clock->advance(CommandBarModel::fileSearchDelay);
    QTRY_VERIFY(!model().isSearchingFiles());

    const QList<CommandItem> &files = model().files();
    QCOMPARE(ids(files), expected.mid(0, 25));
    for (qsizetype i = 0; i < files.size(); ++i) {
        QCOMPARE(files.at(i).kind, CommandItem::Kind::file);
        QVERIFY(qFuzzyCompare(files.at(i).sourceRank, 0.25 - 0.01 * double(i)));
    }
    QCOMPARE(files.at(0).title, u"Plan-40.md"_s);
    QCOMPARE(files.at(0).subtitle, m_home->filePath(u"projects/old"_s));
    QCOMPARE(files.at(0).path, m_home->filePath(u"projects/old/Plan-40.md"_s));
    QVERIFY(qFuzzyCompare(files.last().sourceRank, 0.01));
    // The files take part in the ranking, which shows at most twelve.
    QCOMPARE(model().results().size(), 12);
}

// 3,001 matches: the older ones near the top and first by name, the 25 newest deepest and last
// by name, where a walk that stopped at a number of matches would never reach.
void CommandBarModelTest::theNewestAreFoundAmongThousandsOfMatches()
{
    const QDateTime newest = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QStringList shallow { u"."_s, u"a"_s, u"b"_s, u"c"_s };
    for (const QString &folder : shallow) {
        QVERIFY(QDir(m_home->path()).mkpath(folder));
    }
    for (int i = 0; i < 2976; ++i) {
        const QString folder = shallow.at(i % shallow.size());
        writeFile(m_home->filePath(u"%1/a-plan-%2.md"_s.arg(folder).arg(i, 4, 10, QChar(u'0'))), "x",
                  newest.addDays(-30).addSecs(-i));
    }
    const QString deep = u"z/y/x/w"_s;
    QVERIFY(QDir(m_home->path()).mkpath(deep));
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        const QString path = m_home->filePath(u"%1/z-plan-%2.md"_s.arg(deep).arg(i, 2, 10, QChar(u'0')));
        writeFile(path, "x", newest.addSecs(-i));
        expected.append(u"file:"_s + path);
    }

    model().opened();
    model().setQuery(u"plan"_s);
    m_clock->advance(CommandBarModel::fileSearchDelay);
    QTRY_VERIFY_WITH_TIMEOUT(!model().isSearchingFiles(), 20000);
    QCOMPARE(ids(model().files()), expected);
}

void CommandBarModelTest::shrinkingResultsPullTheSelectionBack()
{
    // Nine apps and the web search.
    for (int i = 0; i < 9; ++i) {
        m_operations->installed.append({ u"/apps/zq%1.desktop"_s.arg(i), u"Zq App %1"_s.arg(i) });
    }
    model().opened();
    model().setQuery(u"zq app"_s);
    QCOMPARE(model().results().size(), 10);
    model().setSelection(7);
    QCOMPARE(model().selected()->id, model().results().at(7).id);

    m_operations->installed.resize(3);
    model().recompute();
    QCOMPARE(model().results().size(), 4);
    QCOMPARE(model().selection(), 3);

    // Moving wraps round both ends; nothing moves without results.
    model().moveSelection(1);
    QCOMPARE(model().selection(), 0);
    model().moveSelection(-1);
    QCOMPARE(model().selection(), 3);
    model().setQuery(QString());
    QVERIFY(model().results().isEmpty());
    model().moveSelection(1);
    QCOMPARE(model().selection(), 0);
    QVERIFY(!model().selected());
}

// 23,000 installed apps took a tenth of a second and more to make into items on the main thread,
// at the first keystroke after a rescan (at once when the bar was open).
void CommandBarModelTest::aLongAppListIsMadeOffTheMainThread()
{
    model().opened();
    m_operations->installed = longAppList(u"Filler"_s, u"Quokka"_s);
    model().setQuery(u"quokka"_s);
    // Meanwhile the list before, none, is ranked.
    QCOMPARE(appIds(model().results()), QStringList());
    QTRY_COMPARE(appIds(model().results()), QStringList { u"app:/apps/quokka.desktop"_s });

    // An unchanged list is not made again; the bar ranks it at once from then on.
    model().setQuery(u"quokk"_s);
    QCOMPARE(appIds(model().results()), QStringList { u"app:/apps/quokka.desktop"_s });
    model().clear();
    model().opened();
    model().setQuery(u"quok"_s);
    QCOMPARE(appIds(model().results()), QStringList { u"app:/apps/quokka.desktop"_s });
}

// The raster engine splits a large fill over Qt's shared pool and waits for the parts: making the
// items of a long list there would hold every paint of the dock until it ends.
void CommandBarModelTest::appItemsAreMadeWhileQtsSharedPoolIsTaken()
{
    model().opened();
    const TakenSharedPool taken;
    m_operations->installed = longAppList(u"Filler"_s, u"Quokka"_s);
    model().setQuery(u"quokka"_s);
    QTRY_COMPARE(appIds(model().results()), QStringList { u"app:/apps/quokka.desktop"_s });
}

void CommandBarModelTest::aNewAppListReplacesOneBeingMade_data()
{
    QTest::addColumn<bool>("longer");
    QTest::newRow("another long list") << true;
    QTest::newRow("a short list") << false;
}

void CommandBarModelTest::aNewAppListReplacesOneBeingMade()
{
    QFETCH(bool, longer);
    model().opened();
    m_operations->installed = longAppList(u"Filler"_s, u"Quokka Old"_s);
    model().setQuery(u"quokka"_s);
    m_operations->installed = longer
        ? longAppList(u"Other"_s, u"Quokka New"_s)
        : QList<CommandSources::App> { { u"/apps/quokka new.desktop"_s, u"Quokka New"_s } };
    model().setQuery(u"quokk"_s);
    const QStringList expected { u"app:/apps/quokka new.desktop"_s };
    QTRY_COMPARE(appIds(model().results()), expected);
    // The first list's items, made later or sooner, never take the new one's place.
    BackgroundPool::pool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(appIds(model().results()), expected);
    model().setQuery(u"tool"_s);
    const QStringList tools = appIds(model().results());
    QVERIFY(std::none_of(tools.cbegin(), tools.cend(),
                         [](const QString &id) { return id.contains(u"Filler"_s); }));
    QCOMPARE(tools.isEmpty(), !longer);
}

void CommandBarModelTest::clipboardEntriesFollowTheSetting()
{
    m_operations->history.record({ ClipboardEntry::Kind::text, u"quokka facts"_s, std::nullopt });
    model().opened();
    const auto clipboardItems = [this] {
        qsizetype count = 0;
        for (const CommandItem &item : model().results()) {
            count += item.kind == CommandItem::Kind::clipboard ? 1 : 0;
        }
        return count;
    };
    model().setQuery(u"quokka"_s);
    QCOMPARE(clipboardItems(), 1);

    m_operations->enabled = false;
    model().setQuery(u"quokka f"_s);
    QCOMPARE(clipboardItems(), 0);
}

void CommandBarModelTest::activation_data()
{
    QTest::addColumn<CommandItem>("item");
    // Each request of the opener, the pasteboard's text, the widget added, the address opened.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("addresses");

    const auto item
        = [](CommandItem::Kind kind, const QString &id, const QString &path, const QString &payload) {
              return CommandItem { id, kind, u"Title"_s, {}, {}, path, payload, {}, 0 };
          };
    const QString document = m_root.filePath(u"notes.txt"_s);
    writeFile(document, "notes");
    const QString program = m_root.filePath(u"run.sh"_s);
    writeFile(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    using Kind = CommandItem::Kind;
    QTest::newRow("app starts its entry")
        << item(Kind::app, u"app:"_s + m_installedEntry, m_installedEntry, {})
        << QStringList { u"launchEntry "_s + m_installedEntry } << QString() << QStringList()
        << QStringList();
    QTest::newRow("file opens") << item(Kind::file, u"file:"_s + document, document, {})
                                << QStringList { u"openFile "_s + document } << QString() << QStringList()
                                << QStringList();
    QTest::newRow("a program is only shown")
        << item(Kind::file, u"file:"_s + program, program, {}) << QStringList { u"reveal "_s + program }
        << QString() << QStringList() << QStringList();
    QTest::newRow("widget is added") << item(Kind::widget, u"widget:clock"_s, {}, u"clock"_s) << QStringList()
                                     << QString() << QStringList { u"clock"_s } << QStringList();
    QTest::newRow("calculation is copied") << item(Kind::calculation, u"calc"_s, {}, u"4"_s) << QStringList()
                                           << u"4"_s << QStringList() << QStringList();
    QTest::newRow("clipboard entry is copied")
        << item(Kind::clipboard, u"clip:1"_s, {}, u"line one\nline two"_s) << QStringList()
        << u"line one\nline two"_s << QStringList() << QStringList();
    QTest::newRow("symbol is copied") << item(Kind::symbol, u"symbol:arrow"_s, {}, u"→"_s) << QStringList()
                                      << u"→"_s << QStringList() << QStringList();
    QTest::newRow("web opens its address")
        << item(Kind::web, u"web:example.com"_s, {}, u"https://example.com/a?q=1"_s) << QStringList()
        << QString() << QStringList() << QStringList { u"https://example.com/a?q=1"_s };
    QTest::newRow("unparsable address opens nothing")
        << item(Kind::web, u"web:bad"_s, {}, u"http://[::1"_s) << QStringList() << QString() << QStringList()
        << QStringList();
}

void CommandBarModelTest::activation()
{
    QFETCH(CommandItem, item);
    QFETCH(QStringList, requests);
    QFETCH(QString, pasted);
    QFETCH(QStringList, added);
    QFETCH(QStringList, addresses);

    model().opened();
    QVERIFY(model().activate(item));
    QCOMPARE(m_opener.requests, requests);
    QCOMPARE(::pasted(m_pasteboard), pasted);
    QCOMPARE(m_operations->added, added);
    QCOMPARE(m_operations->addresses, addresses);

    // Every use lands in command-usage.json, whatever the action did.
    const CommandUsage stored = CommandUsageStore::load(m_data->path());
    QCOMPARE(stored.records.value(item.id).count, 1);
    QCOMPARE(stored.records.size(), 1);
}

// With nothing to open the address, the bar stays and says so until the query changes or it
// hides; the use is still remembered.
void CommandBarModelTest::anAddressTheDesktopCannotOpenKeepsTheBar()
{
    m_operations->opens = false;
    const CommandItem web { u"web:example.com"_s, CommandItem::Kind::web, u"Title"_s, {}, {}, {},
                            u"https://example.com/a?q=1"_s, {}, 0 };
    model().opened();
    model().setQuery(u"example"_s);
    QSignalSpy changes(&model(), &CommandBarModel::changed);
    QVERIFY(!model().activate(web));
    QCOMPARE(m_operations->addresses, QStringList { u"https://example.com/a?q=1"_s });
    QCOMPARE(model().notice(), CommandBarModel::unopenedAddressSentence());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(CommandUsageStore::load(m_data->path()).records.value(web.id).count, 1);

    model().setQuery(u"example."_s);
    QVERIFY(model().notice().isEmpty());
    QVERIFY(!model().activate(web));
    QVERIFY(!model().notice().isEmpty());
    model().clear();
    QVERIFY(model().notice().isEmpty());

    m_operations->opens = true;
    QVERIFY(model().activate(web));
    QVERIFY(model().notice().isEmpty());
}

void CommandBarModelTest::copyingAPathIsNotAUse()
{
    const CommandItem app {
        u"app:/apps/a.desktop"_s, CommandItem::Kind::app, u"A"_s, {}, {}, u"/apps/a.desktop"_s, {}, {}, 0
    };
    const CommandItem blank { u"widget:x"_s, CommandItem::Kind::widget, u"X"_s, {}, {}, {}, u"x"_s, {}, 0 };
    model().opened();

    model().copyPath(app);
    QCOMPARE(pasted(m_pasteboard), u"/apps/a.desktop"_s);
    QVERIFY(!QFile::exists(m_data->filePath(u"command-usage.json"_s)));
    model().copyPath(blank);
    QCOMPARE(pasted(m_pasteboard), u"/apps/a.desktop"_s);

    // Showing it in its folder is a use; an item without a path shows nothing.
    model().revealInFinder(app);
    model().revealInFinder(blank);
    QCOMPARE(m_opener.requests, QStringList { u"reveal /apps/a.desktop"_s });
    const CommandUsage stored = CommandUsageStore::load(m_data->path());
    QCOMPARE(stored.records.keys(), QStringList { app.id });
}

void CommandBarModelTest::eachRecomputeCountsOnce()
{
    // Typed with counting off: nothing counts.
    ProbeCounters::setEnabled(false);
    model().opened();
    ProbeCounters::shared().reset();
    model().setQuery(u"z"_s);
    QCOMPARE(ProbeCounters::shared().snapshot().value(u"commandBarQuery"_s), 0);

    ProbeCounters::setEnabled(true);
    model().setQuery(u"a"_s);
    model().setQuery(u"a"_s);
    model().setQuery(u"ab"_s);
    model().moveSelection(1);
    QCOMPARE(ProbeCounters::shared().snapshot().value(u"commandBarQuery"_s), 2);
    model().recompute();
    QCOMPARE(ProbeCounters::shared().snapshot().value(u"commandBarQuery"_s), 3);
}

QTEST_GUILESS_MAIN(CommandBarModelTest)
#include "CommandBarModelTest.moc"
