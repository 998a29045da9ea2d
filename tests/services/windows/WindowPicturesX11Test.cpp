#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowControl.h"
#include "services/windows/WindowService.h"
#include "support/XServer.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Pictures of other programs' windows read from a real X server, with and without a compositing
// manager, with Qt on the same display.
class WindowPicturesX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void picturesOnlyAWindowsOwnPixels();

private:
    std::optional<ControlledWindow> launch(const QStringList &arguments);
    // The picture of the window after a fresh list; null when it got none.
    QImage pictureOf(WindowService &service, quint32 id, int expected);

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<X11RunningApps> m_apps;
    std::unique_ptr<X11WindowControl> m_control;
    std::unique_ptr<X11WindowCapture> m_capture;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void WindowPicturesX11Test::initTestCase()
{
    m_x = std::make_unique<X11Connection>();
    QVERIFY(m_x->isConnected());
    m_apps = std::make_unique<X11RunningApps>(*m_x, QStringList(), u"/proc"_s);
    m_control = std::make_unique<X11WindowControl>(*m_x);
    m_capture = std::make_unique<X11WindowCapture>(*m_x);
    QVERIFY(m_control->isTrusted());
}

void WindowPicturesX11Test::cleanupTestCase()
{
    for (const auto &process : m_processes) {
        process->kill();
        process->waitForFinished();
    }
}

std::optional<ControlledWindow> WindowPicturesX11Test::launch(const QStringList &arguments)
{
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    process->setChildProcessModifier(XServer::dieWithParent);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    if (!process->waitForStarted()) {
        return std::nullopt;
    }
    const qint32 pid = qint32(process->processId());
    std::optional<ControlledWindow> found;
    (void)QTest::qWaitFor(
        [&] {
            for (const ControlledWindow &window : m_control->windows()) {
                if (window.pid == pid && window.shown) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        30000);
    // And its app listed, which the running apps read on a thread of their own.
    const auto appListed = [&] {
        const QList<RunningApp> apps = m_apps->list();
        return std::any_of(apps.cbegin(), apps.cend(),
                           [pid](const RunningApp &app) { return app.pid == pid; });
    };
    return found && QTest::qWaitFor(appListed, 30000) ? found : std::nullopt;
}

QImage WindowPicturesX11Test::pictureOf(WindowService &service, quint32 id, int expected)
{
    service.refresh();
    service.loadPreviews();
    (void)QTest::qWaitFor([&] { return service.previews().size() >= expected || !service.message().isEmpty(); }, 30000);
    for (const AccessibleWindow &window : service.windows()) {
        if (window.number == id) {
            return service.previews().value(window.id);
        }
    }
    return {};
}

void WindowPicturesX11Test::picturesOnlyAWindowsOwnPixels()
{
    // A window whose picture is red at the top left, and a white one laid over all of it.
    const auto covered = launch({ u"--title"_s, u"Covered"_s, u"--size"_s, u"400x300"_s, u"--video"_s,
                                  u"0,0,400,300"_s });
    const auto above = launch({ u"--title"_s, u"Above"_s, u"--size"_s, u"600x450"_s });
    QVERIFY(covered && above);
    QVERIFY(m_control->moveResize(above->id, covered->frame.adjusted(-60, -60, 60, 60)));
    QVERIFY(m_control->activate(above->id));
    QTRY_VERIFY_WITH_TIMEOUT(m_control->activeWindow() == std::optional(above->id), 30000);

    WindowService service(m_control.get(), m_apps.get(), m_capture.get());
    QVERIFY(!m_capture->keepsCoveredPictures());
    // Without a compositor, the covered window's pixels would be the white one's: none.
    QVERIFY(pictureOf(service, covered->id, 1).isNull());
    QVERIFY(!pictureOf(service, above->id, 1).isNull());

    QProcess compositor;
    compositor.setChildProcessModifier(XServer::dieWithParent);
    compositor.start(u"xcompmgr"_s, {});
    QVERIFY(compositor.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->keepsCoveredPictures(), 30000);
    // Under it, the covered window shows its own colour where the other lies over it.
    QImage own;
    QTRY_VERIFY_WITH_TIMEOUT(!(own = pictureOf(service, covered->id, 2)).isNull()
                                 && QColor(own.pixel(own.width() / 4, own.height() / 3)).red() > 200
                                 && QColor(own.pixel(own.width() / 4, own.height() / 3)).green() < 60,
                             30000);
    QCOMPARE(service.message(), QString());
    compositor.kill();
    compositor.waitForFinished();
}

QTEST_MAIN(WindowPicturesX11Test)
#include "WindowPicturesX11Test.moc"
