#include "model/common/DomainError.h"
#include "model/windows/PinnedWindow.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowControl.h"
#include "services/windows/WindowService.h"
#include "support/XReplyWaits.h"
#include "support/XServer.h"
#include "support/XTools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

// Runs with Qt on the X server it tests (with-x.sh), so Qt's screens and pixel ratio are
// the display's; also at twice the density (QT_SCALE_FACTOR=2).
class WindowServiceX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listsOtherAppsWindowsInOrder();
    void minimisesRestoresRaisesAndCloses();
    void offersAPinnedWindowWidget();
    void movesWindowsClearOfFixedDocks_data();
    void movesWindowsClearOfFixedDocks();
    void neverMovesWithoutARecord();
    void putsWindowsBackAfterACrash();
    void saysWhyRecoveryWillBeRetried_data();
    void saysWhyRecoveryWillBeRetried();
    void saysWhatIsMissingWithoutAWindowManager();
    // Last: the window manager sizes a window of a later test whose id one of the many had
    // before at that one's size.
    void listsManyWindowsWithoutWaitingForTheServer();

private:
    // Starts x11-test-window and gives its first window once the window manager has framed it.
    std::optional<ControlledWindow> launch(const QStringList &arguments);
    std::optional<ControlledWindow> launchProgram(const QString &program, const QStringList &arguments);
    // The window's frame in the server's pixels.
    QRect nativeFrame(quint32 id);
    // Moves a window as another program would and gives its frame in pixels once the window
    // manager has put it there (the control waits for that only a moment); empty when it never did.
    QRect place(quint32 id, const QRectF &frame);
    QString xprop(quint32 id, const QString &property) const;
    // The window in the service's list.
    std::optional<AccessibleWindow> listed(quint32 id) const;
    // A dock of `height` along the bottom or the top of the primary display, y-up.
    QRectF dock(bool top, double height) const;
    std::unique_ptr<WindowService> makeService(const QString &journal);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<X11RunningApps> m_apps;
    std::unique_ptr<X11WindowControl> m_control;
    std::unique_ptr<WindowService> m_service;
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

void WindowServiceX11Test::initTestCase()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QFile entry(m_folder->filePath(u"org.example.Viewer.desktop"_s));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\nStartupWMClass=Viewer\n");
    entry.close();
    m_x = std::make_unique<X11Connection>();
    QVERIFY(m_x->isConnected());
    m_apps = std::make_unique<X11RunningApps>(*m_x, QStringList { m_folder->path() }, u"/proc"_s);
    m_control = std::make_unique<X11WindowControl>(*m_x);
    QVERIFY(m_control->isTrusted());
}

void WindowServiceX11Test::init()
{
    m_service = makeService(m_folder->filePath(u"data/window-recovery.json"_s));
}

void WindowServiceX11Test::cleanup()
{
    m_service.reset();
    for (const auto &window : m_windows) {
        window->kill();
        window->waitForFinished();
    }
    m_windows.clear();
    QFile::remove(m_folder->filePath(u"data/window-recovery.json"_s));
    (void)QTest::qWaitFor([this] { return m_control->windows().isEmpty(); }, 5000);
}

std::unique_ptr<WindowService> WindowServiceX11Test::makeService(const QString &journal)
{
    auto service = std::make_unique<WindowService>(m_control.get(), m_apps.get());
    service->setJournal(std::make_unique<WindowReservationJournal>(journal));
    return service;
}

std::optional<ControlledWindow> WindowServiceX11Test::launch(const QStringList &arguments)
{
    return launchProgram(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
}

// The same, run as the program given (a copy of x11-test-window under another name).
std::optional<ControlledWindow> WindowServiceX11Test::launchProgram(const QString &program,
                                                                    const QStringList &arguments)
{
    auto &process = m_windows.emplace_back(std::make_unique<QProcess>());
    process->setChildProcessModifier(XServer::dieWithParent);
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        return std::nullopt;
    }
    const qint32 pid = qint32(process->processId());
    const bool decorated = !arguments.contains(u"--undecorated"_s);
    const qsizetype sizeAt = arguments.indexOf(u"--size"_s);
    const int clientHeight = sizeAt < 0 ? 120 : arguments.value(sizeAt + 1).section(u'x', 1).toInt();
    std::optional<ControlledWindow> found;
    (void)QTest::qWaitFor(
        [&] {
            for (const ControlledWindow &window : m_control->windows()) {
                // Managed: framed (decorated), or at least shown (undecorated).
                if (window.pid == pid && window.shown
                    && (!decorated || nativeFrame(window.id).height() > clientHeight)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        20000);
    // And its app listed, which the running apps read on a thread of their own.
    const auto appListed = [&] {
        const QList<RunningApp> apps = m_apps->list();
        return std::any_of(apps.cbegin(), apps.cend(),
                           [pid](const RunningApp &app) { return app.pid == pid; });
    };
    return found && QTest::qWaitFor(appListed, 20000) ? found : std::nullopt;
}

QRect WindowServiceX11Test::nativeFrame(quint32 id)
{
    for (const CapturedWindow &window : X11WindowCapture(*m_x).windows()) {
        if (window.id == id) {
            return window.frame;
        }
    }
    return {};
}

QRect WindowServiceX11Test::place(quint32 id, const QRectF &frame)
{
    if (!m_control->moveResize(id, frame)) {
        return {};
    }
    const QRect wanted = X11Support::toNative(frame.toRect());
    if (!QTest::qWaitFor([&] { return nativeFrame(id) == wanted; }, 20000)) {
        qWarning() << "window" << id << "stayed at" << nativeFrame(id) << "instead of" << wanted;
        return {};
    }
    return wanted;
}

QString WindowServiceX11Test::xprop(quint32 id, const QString &property) const
{
    return XTools::run(u"xprop"_s, { u"-id"_s, QString::number(id), property });
}

std::optional<AccessibleWindow> WindowServiceX11Test::listed(quint32 id) const
{
    for (const AccessibleWindow &window : m_service->windows()) {
        if (window.number == id) {
            return window;
        }
    }
    return std::nullopt;
}

QRectF WindowServiceX11Test::dock(bool top, double height) const
{
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenSpace space(screen);
    const double y = top ? screen.top() : screen.bottom() + 1 - height;
    return space.fromQt(QRectF(screen.width() / 8, y, screen.width() * 3 / 4, height));
}

void WindowServiceX11Test::listsOtherAppsWindowsInOrder()
{
    const auto ten = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, u"Window 10"_s });
    const auto two = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, u"Window 2"_s });
    const auto tags = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, u"<b>x</b>"_s });
    // A title that cannot be read names the window all the same; an empty one stays empty.
    const auto untitled = launch({ u"--class"_s, u"Viewer"_s, u"--untitled"_s });
    const auto empty = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, QString() });
    // Sizes count in points: twice the pixels at twice the density.
    const int ratio = qRound(QGuiApplication::primaryScreen()->devicePixelRatio());
    const auto size
        = [ratio](int width, int height) { return u"%1x%2"_s.arg(width * ratio).arg(height * ratio); };
    const auto smallest
        = launch({ u"--undecorated"_s, u"--size"_s, size(41, 31), u"--title"_s, u"Smallest"_s });
    const auto narrow = launch({ u"--undecorated"_s, u"--size"_s, size(40, 300), u"--title"_s, u"Narrow"_s });
    // A program that gives its windows no class has no name.
    const auto nameless = launch({ u"--instance"_s, QString(), u"--class"_s, QString(), u"--title"_s, u"Nameless"_s });
    QVERIFY(ten && two && tags && untitled && empty && smallest && narrow && nameless);

    // A window of this process, as the dock's own are.
    xcb_connection_t *const c = m_x->connection();
    const xcb_window_t own = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, m_x->root(), 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_ewmh_set_wm_pid(m_x->ewmh(), own, uint32_t(QCoreApplication::applicationPid()));
    xcb_ewmh_set_wm_name(m_x->ewmh(), own, 3, "Own");
    xcb_map_window(c, own);
    m_x->flush();
    QVERIFY(QTest::qWaitFor([&] { return m_control->window(own).has_value(); }, 10000));
    // The web helper's sign-in window is this program's too, though another process shows it.
    const QString helper = m_folder->filePath(u"halvorn-web-helper"_s);
    QVERIFY(QFile::copy(QStringLiteral(HALVORN_X11_TEST_WINDOW), helper));
    const auto signIn = launchProgram(helper, { u"--title"_s, u"Sign in"_s });
    QVERIFY(signIn);

    m_service->refresh();
    QStringList titles;
    for (const AccessibleWindow &window : m_service->windows()) {
        titles.append(window.title);
        QCOMPARE(window.id, QString::number(window.app.pid) + u':' + QString::number(window.number));
    }
    // By app name, then title; an app without a desktop entry is named by its windows' class, as
    // its program gives it, never by a window's title.
    QCOMPARE(titles,
             (QStringList { u"Nameless"_s, QString(), u"<b>x</b>"_s, u"Untitled window"_s, u"Window 2"_s,
                            u"Window 10"_s, u"Smallest"_s }));
    QCOMPARE(listed(smallest->id)->app.name, u"X11TestWindow"_s);
    QCOMPARE(listed(nameless->id)->app.name, QString());
    QCOMPARE(m_service->message(), QString());
    QCOMPARE(listed(ten->id)->app.bundleIdentifier, u"org.example.Viewer"_s);

    // One app only.
    m_service->refresh(u"org.example.Viewer"_s);
    QCOMPARE(m_service->windows().size(), 5);
    m_service->refresh(u"org.example.Missing"_s);
    QVERIFY(m_service->windows().isEmpty());
    QCOMPARE(m_service->message(), u"No available windows. Open an app window, then refresh."_s);

    xcb_destroy_window(c, own);
    m_x->flush();
}

void WindowServiceX11Test::minimisesRestoresRaisesAndCloses()
{
    const auto closable = launch({ u"--closable"_s, u"--title"_s, u"Closable"_s });
    const auto stubborn = launch({ u"--title"_s, u"Stubborn"_s });
    QVERIFY(closable && stubborn);
    m_service->refresh();

    m_service->minimize(*listed(closable->id));
    QVERIFY(xprop(closable->id, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_HIDDEN"_s));
    QVERIFY(listed(closable->id)->minimized);

    m_service->minimize(*listed(closable->id));
    QVERIFY(!xprop(closable->id, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_HIDDEN"_s));
    QVERIFY(!listed(closable->id)->minimized);

    // Raising restores a minimised window and puts it in front.
    m_service->minimize(*listed(closable->id));
    m_service->raise(*listed(stubborn->id));
    m_service->raise(*listed(closable->id));
    QVERIFY(!xprop(closable->id, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_HIDDEN"_s));
    QVERIFY(XTools::run(u"xprop"_s, { u"-root"_s, u"_NET_ACTIVE_WINDOW"_s })
                .contains(u"0x"_s + QString::number(closable->id, 16)));

    // A program that takes no close requests is not killed instead.
    m_service->close(*listed(stubborn->id));
    QCOMPARE(m_service->message(), u"This app does not allow closing that window."_s);
    QVERIFY(m_control->window(stubborn->id));

    const AccessibleWindow toClose = *listed(closable->id);
    m_service->close(toClose);
    QVERIFY(!m_control->window(closable->id));
    QVERIFY(!listed(closable->id));
    QCOMPARE(m_service->message(), QString());

    // Acting on a window that has gone says so.
    m_service->raise(toClose);
    QCOMPARE(m_service->message(), u"This window could not be raised. It may have closed."_s);
    m_service->minimize(toClose);
    QCOMPARE(m_service->message(), u"This app does not allow that window action."_s);
}

void WindowServiceX11Test::offersAPinnedWindowWidget()
{
    const auto known = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, u"Report"_s });
    const auto unknown = launch({ u"--class"_s, u"Nameless"_s, u"--title"_s, u"Scratch"_s });
    QVERIFY(known && unknown);
    m_service->refresh();

    const std::optional<DockWidget> widget = m_service->pinnedWidget(*listed(known->id));
    QVERIFY(widget);
    QCOMPARE(widget->kind, PinnedWindow::kind);
    QCOMPARE(widget->title, u"Report"_s);
    QCOMPARE(widget->options,
             (QMap<QString, QString> { { u"bundleID"_s, u"org.example.Viewer"_s },
                                       { u"windowTitle"_s, u"Report"_s },
                                       { u"appName"_s, u"Viewer"_s } }));
    QVERIFY(!widget->id.isNull());
    // Without a desktop entry there is nothing to pin it by.
    QVERIFY(!m_service->pinnedWidget(*listed(unknown->id)));
}

void WindowServiceX11Test::movesWindowsClearOfFixedDocks_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("bottom dock") << false;
    QTest::newRow("top dock") << true;
}

void WindowServiceX11Test::movesWindowsClearOfFixedDocks()
{
    QFETCH(bool, top);
    const auto window = launch({ u"--title"_s, u"Crossing"_s, u"--size"_s, u"400x260"_s });
    const auto narrow = launch({ u"--undecorated"_s, u"--title"_s, u"Narrow"_s, u"--size"_s, u"100x250"_s });
    QVERIFY(window && narrow);
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QRectF dockFrame = dock(top, 30);
    const QRectF dockQt = ScreenSpace(screen).toQt(dockFrame);

    // Both cross the dock; the narrow one is in front.
    const auto crossing = [&](const ControlledWindow &placed, double x) {
        const double y = top ? 10 : screen.height() - 10 - placed.frame.height();
        return place(placed.id, QRectF(QPointF(x, y), placed.frame.size()));
    };
    const QRect before = crossing(*window, screen.width() / 8);
    const QRect narrowBefore = crossing(*narrow, screen.width() * 3 / 4);
    QVERIFY(!before.isEmpty() && !narrowBefore.isEmpty());
    QVERIFY(m_control->activate(narrow->id));
    m_service->reserve({ dockFrame });
    QCOMPARE(nativeFrame(narrow->id), narrowBefore);

    QVERIFY(m_control->activate(window->id));
    m_service->reserve({ dockFrame });
    QTRY_VERIFY(nativeFrame(window->id) != before);
    const QRect after = nativeFrame(window->id);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.x(), before.x());
    // 8 points from the dock: 8 pixels, or 16 at twice the density.
    const QRect dockPixels = X11Support::toNative(dockQt.toRect());
    if (top) {
        QCOMPARE(after.top() - (dockPixels.bottom() + 1), int(8 * ratio));
    } else {
        QCOMPARE(dockPixels.top() - (after.bottom() + 1), int(8 * ratio));
    }
    QCOMPARE(m_service->journal()->records().size(), 1);
    QCOMPARE(m_service->journal()->records().first().number, window->id);

    // Reserved again where it was put: nothing more to do.
    m_service->reserve({ dockFrame });
    QCOMPARE(nativeFrame(window->id), after);
    // Putting back returns the window and empties the journal.
    m_service->restoreReservations();
    QTRY_COMPARE(nativeFrame(window->id), before);
    QVERIFY(m_service->journal()->records().isEmpty());
}

void WindowServiceX11Test::neverMovesWithoutARecord()
{
    const auto window = launch({ u"--title"_s, u"Crossing"_s, u"--size"_s, u"400x260"_s });
    QVERIFY(window);
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    const QRect before = place(
        window->id, QRectF(QPointF(20, screen.height() - 10 - window->frame.height()), window->frame.size()));
    QVERIFY(!before.isEmpty());

    // The journal's folder is taken by a file once the journal is read: nothing can be written.
    m_service = makeService(m_folder->filePath(u"blocked/window-recovery.json"_s));
    QFile blocker(m_folder->filePath(u"blocked"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(m_control->activate(window->id));
    m_service->reserve({ dock(false, 30) });
    QCOMPARE(m_service->message(),
             u"Could not preserve window recovery data: A file is in the way of its folder."_s);
    QCOMPARE(nativeFrame(window->id), before);
    QVERIFY(m_service->journal()->records().isEmpty());
    QFile::remove(m_folder->filePath(u"blocked"_s));
}

void WindowServiceX11Test::putsWindowsBackAfterACrash()
{
    const auto stays = launch({ u"--title"_s, u"Left alone"_s, u"--size"_s, u"400x260"_s });
    const auto moved = launch({ u"--title"_s, u"Moved by the user"_s, u"--size"_s, u"400x260"_s });
    QVERIFY(stays && moved);
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    const QString journal = m_folder->filePath(u"data/window-recovery.json"_s);
    QRect before;
    for (const auto &window : { stays, moved }) {
        const QPointF corner(window == stays ? 0 : screen.width() / 2,
                             screen.height() - 10 - window->frame.height());
        const QRect placed = place(window->id, QRectF(corner, window->frame.size()));
        QVERIFY(!placed.isEmpty());
        QVERIFY(m_control->activate(window->id));
        if (window == stays) {
            before = placed;
        }
        m_service->reserve({ dock(false, 30) });
        QTRY_VERIFY(nativeFrame(window->id) != placed);
    }
    QCOMPARE(WindowReservationJournal(journal).records().size(), 2);
    const QRectF userPlace(QPointF(screen.width() / 3, 20), moved->frame.size());
    const QRect userPixels = place(moved->id, userPlace);
    QVERIFY(!userPixels.isEmpty());

    // The process ends without putting anything back; the next run's first reservation does
    // before it returns, even with no dock to keep clear.
    m_service.reset();
    m_service = makeService(journal);
    QVERIFY(m_service->isRecoveryPending());
    QVERIFY(m_control->activate(stays->id));
    m_service->reserve({});
    QVERIFY(!m_service->isRecoveryPending());
    QTRY_COMPARE(nativeFrame(stays->id), before);
    QCOMPARE(nativeFrame(moved->id), userPixels);
    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[]"));
}

void WindowServiceX11Test::saysWhyRecoveryWillBeRetried_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("blockWrites");
    QTest::addColumn<QString>("message");
    // The window of a process that no longer runs: its record goes, so the journal is rewritten.
    const QByteArray gone = R"([{"pid":999999,"launch":1,"number":7,"original":[[0,0],[400,300]],)"
                            R"("adjusted":[[0,100],[400,300]]}])";
    QTest::newRow("the journal refused its file")
        << QByteArray(gone).replace("999999", "0") << false
        << u"Window recovery will be retried: Invalid window recovery journal."_s;
    QTest::newRow("the journal cannot be written")
        << gone << true << u"Window recovery will be retried: A file is in the way of its folder."_s;
}

void WindowServiceX11Test::saysWhyRecoveryWillBeRetried()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, blockWrites);
    QFETCH(QString, message);
    const QString folder = m_folder->filePath(u"retried"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + u"/window-recovery.json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record);
    file.close();
    m_service = makeService(file.fileName());
    // Once the journal is read, its folder is taken by a file: nothing can be written.
    if (blockWrites) {
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    m_service->restoreReservations();
    QCOMPARE(m_service->message(), message);
    QCOMPARE(m_service->journal()->records().size(), qsizetype(blockWrites ? 1 : 0));
    QFile::remove(folder);
    QDir(folder).removeRecursively();
}

void WindowServiceX11Test::saysWhatIsMissingWithoutAWindowManager()
{
    XServer bare(false);
    QVERIFY2(!bare.display().isEmpty(), qPrintable(bare.errorString()));
    X11Connection x(bare.display());
    X11WindowControl control(x);
    QVERIFY(!control.isTrusted());
    WindowService service(&control, m_apps.get());
    service.refresh();
    QVERIFY(service.windows().isEmpty());
    QCOMPARE(
        service.message(),
        u"Listing and switching individual windows needs a window manager that follows the EWMH standard."_s);
}

// A program with hundreds of windows, as when a session restores its programs: the App Switcher's
// panel opening lists them without waiting for the X server at all (the watchers have read the
// windows, their apps and whether the window manager is trusted), and picks those to picture
// waiting only for the stacking order and whether a compositor keeps covered windows' pictures.
void WindowServiceX11Test::listsManyWindowsWithoutWaitingForTheServer()
{
    constexpr int many = 200;
    const auto first = launch({ u"--class"_s, u"Viewer"_s, u"--title"_s, u"Many"_s, u"--windows"_s,
                                QString::number(many), u"--size"_s, u"160x90"_s });
    QVERIFY(first);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<ControlledWindow> windows = m_control->windows();
            return std::count_if(windows.cbegin(), windows.cend(),
                                 [&](const ControlledWindow &window) { return window.pid == first->pid; })
                == many;
        },
        60000));
    X11WindowCapture capture(*m_x);
    WindowService service(m_control.get(), m_apps.get(), &capture);

    XReplyWaits waits;
    service.refresh();
    const int listing = waits.count();
    service.loadPreviews();
    const int picking = waits.count() - listing;
    QCOMPARE(service.windows().size(), many);
    QVERIFY2(listing == 0 && picking <= 3,
             qPrintable(
                 u"replies awaited on the main thread for %1 windows: %2 listing them, %3 picking"_s.arg(many)
                     .arg(listing)
                     .arg(picking)));
}

QTEST_MAIN(WindowServiceX11Test)
#include "WindowServiceX11Test.moc"
