/*
 * Runs WindowService on in-memory windows, apps and captures to check which pictures it stores.
 * listWindows fills the fakes and refreshes the service; loadPreviews then takes pictures on a
 * worker, so the tests wait for results instead of reading them at once. The fake's counters show
 * how far the worker got: "entered" rises when a capture begins and "reads" when it is done. A
 * semaphore can hold a capture halfway, which lets a refresh or a stop arrive at a known moment.
 */
#include "services/windows/WindowService.h"
#include "support/MemoryRunningApps.h"
#include "support/MemoryWindows.h"

#include <QSemaphore>
#include <QTest>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Given to the app and to its windows alike, so that the two belong together.
constexpr qint32 picturedPid = 777;

} // namespace

// Window pictures: which windows, what size, and what a refresh or a failure leaves.
class WindowPreviewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void picturesTheFirstWindows();
    void aRefreshMidCaptureStoresNothing();
    void aFailureKeepsEarlierPictures();
    void takesNothingWithoutCapture();

private:
    // Lists `count` windows of one app, the first 1000×100 and the second 400×800.
    void listWindows(int count);

    std::unique_ptr<MemoryWindowControl> m_control;
    std::unique_ptr<MemoryWindowCapture> m_capture;
    std::unique_ptr<MemoryRunningApps> m_apps;
    std::unique_ptr<WindowService> m_service;
};

void WindowPreviewsTest::init()
{
    m_control = std::make_unique<MemoryWindowControl>();
    m_capture = std::make_unique<MemoryWindowCapture>();
    m_apps = std::make_unique<MemoryRunningApps>();
    RunningApp app;
    app.pid = picturedPid;
    app.name = u"Viewer"_s;
    app.bundleIdentifier = u"org.example.Viewer"_s;
    m_apps->setApps({ app });
    m_service = std::make_unique<WindowService>(m_control.get(), m_apps.get(), m_capture.get());
}

void WindowPreviewsTest::cleanup()
{
    if (m_capture->gate) {
        m_capture->gate->release(100);
    }
    // The service goes first because it was built with plain pointers to the three fakes, which
    // must outlive it.
    m_service.reset();
    m_apps.reset();
    m_capture.reset();
    m_control.reset();
}

void WindowPreviewsTest::listWindows(int count)
{
    for (int i = 0; i < count; ++i) {
        // Numbers run on from 0x100, so the third window is 0x102, the one made to fail in a later
        // test.
        const quint32 id = quint32(0x100 + i);
        // Titles sort in the order made: "Window 01", "Window 02", ...
        const QRect frame = i == 0 ? QRect(0, 0, 1000, 100) : i == 1 ? QRect(0, 0, 400, 800) : QRect(0, 0, 300, 200);
        m_control->list.append({ id, picturedPid, u"Window %1"_s.arg(i + 1, 2, 10, QChar(u'0')), QRectF(frame),
                                 false, true, false });
        m_capture->frames.insert(id, frame);
    }
    m_service->refresh();
    QCOMPARE(m_service->windows().size(), count);
}

void WindowPreviewsTest::picturesTheFirstWindows()
{
    listWindows(30);
    m_service->loadPreviews();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->previews().size(), 24, 20000);
    const QList<AccessibleWindow> &windows = m_service->windows();
    // At a width of 360, the 1000×100 window would be 36 high and the 400×800 one 720 high. The
    // expected heights of 80 and 300 show that the height is held between limits.
    QCOMPARE(m_service->previews().value(windows.at(0).id).size(), QSize(360, 80));
    QCOMPARE(m_service->previews().value(windows.at(1).id).size(), QSize(360, 300));
    QVERIFY(m_service->previews().contains(windows.at(23).id));
    // Index 23 is the 24th window and the last to get a picture; the six after it are not even
    // read.
    QVERIFY(!m_service->previews().contains(windows.at(24).id));
    QCOMPARE(m_capture->reads.load(), 24);
    QCOMPARE(m_service->message(), QString());
}

void WindowPreviewsTest::aRefreshMidCaptureStoresNothing()
{
    listWindows(3);
    QSemaphore gate;
    m_capture->gate = &gate;
    m_service->loadPreviews();
    // Waits until the worker is inside the first capture, so that the refresh surely falls in the
    // middle of it.
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->entered.load(), 1, 20000);
    m_service->refresh();
    gate.release(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->reads.load(), 1, 20000);
    // The worker stopped before its next window; the picture it had in hand is dropped.
    QTest::qWait(200);
    QCOMPARE(m_capture->reads.load(), 1);
    QVERIFY(m_service->previews().isEmpty());

    // A stop while a picture is taken drops it the same way.
    m_service->refresh();
    m_service->loadPreviews();
    // The count goes on from the first half of the test, so 2 means that the new worker has begun
    // its first capture.
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->entered.load(), 2, 20000);
    m_service->stopPreviews();
    gate.release(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_capture->reads.load(), 2, 20000);
    QTest::qWait(200);
    QVERIFY(m_service->previews().isEmpty());
}

void WindowPreviewsTest::aFailureKeepsEarlierPictures()
{
    listWindows(5);
    m_capture->failing = quint32(0x102);
    m_service->loadPreviews();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->message().isEmpty(), 20000);
    QVERIFY(m_service->message().startsWith(u"Window previews: "_s));
    // Windows one and two keep their pictures. The third read fails and ends the run, so windows
    // four and five are never tried.
    QCOMPARE(m_service->previews().size(), 2);
    QCOMPARE(m_capture->reads.load(), 3);
}

void WindowPreviewsTest::takesNothingWithoutCapture()
{
    WindowService blind(m_control.get(), m_apps.get());
    QVERIFY(!blind.canCapture());
    blind.refresh();
    blind.loadPreviews();
    // Gives a worker started by mistake time to show itself before the counts are checked.
    QTest::qWait(100);
    QVERIFY(blind.previews().isEmpty());
    QCOMPARE(m_capture->reads.load(), 0);
}

QTEST_GUILESS_MAIN(WindowPreviewsTest)
#include "WindowPreviewsTest.moc"
