/*
 * Clicks the rows of an open windows panel against a live X server and checks which process then
 * owns the active window. The server is started once for the class, and launch() puts one window
 * program on it for each app. X11WindowActivation has two uses: it is polled to learn when a
 * window is managed, and it is the store's activator, which the row clicks reach. The result is
 * read over a separate connection, so it does not depend on the code under test.
 */
#include "platform/x11/X11WindowActivation.h"

#include "platform/x11/X11Connection.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "support/XServer.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/AppsSection.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

namespace {

// The process of the window the window manager has made active; 0 when none.
qint64 activePid(const QString &display)
{
    int screen = 0;
    // xcb_connect() does not return null on failure. The error is asked for below, and even a
    // failed connection has to be disconnected.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
    xcb_ewmh_connection_t ewmh {};
    qint64 result = 0;
    if (!xcb_connection_has_error(connection)
        && xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        xcb_window_t active = XCB_NONE;
        uint32_t pid = 0;
        // Each reply call returns zero on failure and ends the chain, so a missing active window
        // or one that states no pid leaves the result at 0.
        if (xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &active,
                                             nullptr)
            && active != XCB_NONE
            && xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, active), &pid, nullptr)) {
            result = pid;
        }
        // Frees what the atom setup allocated, and so runs only after that setup succeeded.
        xcb_ewmh_connection_wipe(&ewmh);
    }
    xcb_disconnect(connection);
    return result;
}

} // namespace

// A running app's row raises the app's window on a real X desktop (Xvfb with openbox).
class AppsSectionX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_x = std::make_unique<XServer>();
        // An empty display name means the server did not start. A failure here keeps Qt Test from
        // running the test functions.
        QVERIFY2(!m_x->display().isEmpty(), qPrintable(m_x->errorString()));
    }

    void cleanupTestCase()
    {
        // The programs end before the server they are connected to, and waiting keeps a QProcess
        // from being destroyed while it still runs.
        for (const std::unique_ptr<QProcess> &process : m_launched) {
            process->kill();
            process->waitForFinished();
        }
        m_x.reset();
    }

    void rowActivatesRunningApp()
    {
        X11Connection connection(m_x->display());
        X11WindowActivation activation(connection);
        // A window mapped while openbox is still settling in can stay unmanaged for good: the
        // first app is launched again once when its window is not managed soon.
        QProcess *editor = launch(u"editor"_s);
        QVERIFY(editor->waitForStarted());
        // activate() fails until the window is managed, which makes it the probe: 5 seconds for
        // the first process, then 20 below for whichever process editor points to by then.
        if (!QTest::qWaitFor([&] { return activation.activate(qint32(editor->processId())); }, 5000)) {
            editor->kill();
            editor->waitForFinished();
            // The killed process stays in m_launched; only the pointer moves on to the new one.
            editor = launch(u"editor"_s);
            QVERIFY(editor->waitForStarted());
        }
        QTRY_VERIFY_WITH_TIMEOUT(activation.activate(qint32(editor->processId())), 20000);
        QProcess *viewer = launch(u"viewer"_s);
        QVERIFY(viewer->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(activation.activate(qint32(viewer->processId())), 20000);

        TestStore t;
        RecordingOpener opener;
        t.environment.opener = &opener;
        t.environment.activator = &activation;
        AppStore &store = t.create();
        store.add(u"openWindows"_s);
        RunningApp editorApp;
        editorApp.pid = qint32(editor->processId());
        editorApp.name = u"Editor"_s;
        RunningApp viewerApp;
        viewerApp.pid = qint32(viewer->processId());
        viewerApp.name = u"Viewer"_s;
        // The order given here is the row order: row 0 is the editor, row 1 the viewer.
        store.apply({ editorApp, viewerApp });
        WidgetPanel panel(store.widgets().constLast().id, store, store.widgets().constLast());
        auto *section = qobject_cast<AppsSection *>(panel.content());
        QVERIFY(section);
        QCOMPARE(section->runningRows().size(), 2);
        QSignalSpy closed(&panel, &WidgetPanel::closeRequested);

        // Both windows are managed; each row makes its app active.
        QVERIFY(activation.activate(editorApp.pid));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(m_x->display()), editor->processId(), 20000);
        QTest::mouseClick(section->runningRows().at(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(activePid(m_x->display()), viewer->processId(), 20000);
        QTest::mouseClick(section->runningRows().at(0), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(activePid(m_x->display()), editor->processId(), 20000);
        QCOMPARE(closed.count(), 2);
        // Activation worked both times, so the section never fell back to launching an entry.
        QVERIFY(opener.requests.isEmpty());
    }

private:
    // The process stays owned by m_launched, and the returned pointer holds when the vector grows
    // because only the unique_ptr moves. Callers wait for the start themselves.
    QProcess *launch(const QString &instance)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_x->display());
        process->setProcessEnvironment(environment);
        // Has to be set before start(), since it runs in the child just before the program is
        // executed.
        process->setChildProcessModifier(XServer::dieWithParent);
        // The macro must expand to a string literal, as QStringLiteral accepts nothing else.
        process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), { u"--instance"_s, instance });
        m_launched.push_back(std::move(process));
        return m_launched.back().get();
    }

    std::unique_ptr<XServer> m_x;
    std::vector<std::unique_ptr<QProcess>> m_launched;
};

QTEST_MAIN(AppsSectionX11Test)
#include "AppsSectionX11Test.moc"
