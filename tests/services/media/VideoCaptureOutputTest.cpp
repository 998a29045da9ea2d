#include "services/media/VideoCaptureOutput.h"

#include "support/ManualClock.h"

#include <QTest>
#include <functional>
#include <mutex>
#include <semaphore>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Uptime = VideoFrameGate::Uptime;

const CapturedWindow outputWindow { 7, 4711, u"Known Video - YouTube"_s, {}, {}, QRect(100, 50, 1280, 800), true };

// A window in memory whose pictures are read one at a time: each read waits until the test lets
// it finish, so the test can move the clock while a picture is being read.
class HeldCapture : public WindowCapture
{
public:
    bool isAvailable() const override { return true; }
    QList<CapturedWindow> windows() override { return { outputWindow }; }
    std::unique_ptr<WindowGrabber> grabber(quint32) const override
    {
        return std::make_unique<Grabber>(*this);
    }

    // Signalled as a read starts; a read finishes once released.
    mutable std::counting_semaphore<64> reading { 0 };
    mutable std::counting_semaphore<64> finish { 0 };

private:
    class Grabber : public WindowGrabber
    {
    public:
        explicit Grabber(const HeldCapture &capture)
            : m_capture(capture)
        {
        }
        bool isValid() const override { return true; }
        std::optional<CapturedWindow> describe() override { return outputWindow; }
        QImage grab(const QRect &, const QSize &size) override
        {
            m_capture.reading.release();
            m_capture.finish.acquire();
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::red);
            return picture;
        }

    private:
        const HeldCapture &m_capture;
    };
};

// What the capture handed over, from its thread.
struct Handed
{
    std::mutex lock;
    int pictures = 0;
    QStringList failures;

    int pictureCount()
    {
        const std::lock_guard guard(lock);
        return pictures;
    }
    QStringList failed()
    {
        const std::lock_guard guard(lock);
        return failures;
    }
};

} // namespace

class VideoCaptureOutputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateLetsOnePictureThroughBeforeTheDeadline_data();
    void gateLetsOnePictureThroughBeforeTheDeadline();
    void picturesFollowTheLease_data();
    void picturesFollowTheLease();
    void windowStaysTheOneStartedOn_data();
    void windowStaysTheOneStartedOn();
    void beatsAtMostFifteenTimesASecond();
};

void VideoCaptureOutputTest::gateLetsOnePictureThroughBeforeTheDeadline_data()
{
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("accepted");

    // The deadline in ms from now.
    QTest::newRow("before the deadline") << 1 << false << false << true;
    QTest::newRow("at the deadline") << 0 << false << false << false;
    QTest::newRow("after the deadline") << -1 << false << false << false;
    QTest::newRow("a picture still on its way") << 1000 << true << false << false;
    QTest::newRow("closed") << 1000 << false << true << false;
}

void VideoCaptureOutputTest::gateLetsOnePictureThroughBeforeTheDeadline()
{
    QFETCH(int, deadline);
    QFETCH(bool, pending);
    QFETCH(bool, closed);
    QFETCH(bool, accepted);

    const Uptime now = std::chrono::steady_clock::now();
    VideoFrameGate gate(now + 10s);
    if (pending) {
        QVERIFY(gate.accept(now));
    }
    if (closed) {
        QVERIFY(gate.close());
        // A closed gate keeps no lease, and a renewal gives it none.
        gate.renew(now + 10s);
        QVERIFY(!gate.deadline());
    } else {
        gate.renew(now + std::chrono::milliseconds(deadline));
        QVERIFY(gate.deadline() == now + std::chrono::milliseconds(deadline));
    }
    QCOMPARE(gate.accept(now), accepted);
    QCOMPARE(gate.isPending(), accepted || pending);
}

void VideoCaptureOutputTest::picturesFollowTheLease_data()
{
    // When the lease runs out: "never", "before the read" or "while reading".
    QTest::addColumn<QString>("runsOut");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QStringList>("failures");

    QTest::newRow("renewed") << u"never"_s << 1 << QStringList();
    // Nothing is read, and nothing is said: the preview's own timer stops the capture.
    QTest::newRow("run out") << u"before the read"_s << 0 << QStringList();
    // The picture read meanwhile is given up, and the capture says why once.
    QTest::newRow("run out while reading")
        << u"while reading"_s << 0 << QStringList { VideoCaptureOutput::windowChangedMessage() };
}

void VideoCaptureOutputTest::picturesFollowTheLease()
{
    QFETCH(QString, runsOut);
    QFETCH(int, pictures);
    QFETCH(QStringList, failures);

    ManualClock clock;
    HeldCapture capture;
    Handed handed;
    const std::optional<VideoCapturePlan> plan
        = VideoCapturePlan::make(VideoViewport { 0, 0, 1280, 720, 1280, 800, 1280, 720, 100, 50 });
    QVERIFY(plan);
    VideoCaptureOutput output(
        *plan, outputWindow, capture, clock,
        [&handed](const QImage &) {
            const std::lock_guard guard(handed.lock);
            ++handed.pictures;
        },
        [&handed](const QString &message) {
            const std::lock_guard guard(handed.lock);
            handed.failures.append(message);
        });

    // The lease runs 3 s from the output's making.
    clock.advance(2900ms);
    if (runsOut == u"before the read"_s) {
        clock.advance(100ms);
    }
    output.setTicking(true);
    if (runsOut == u"before the read"_s) {
        // The beat came round, and nothing was read.
        QTRY_VERIFY(output.wakeUps() >= 2);
        QVERIFY(!capture.reading.try_acquire());
    } else {
        QVERIFY(capture.reading.try_acquire_for(10s));
        clock.advance(runsOut == u"never"_s ? 99ms : 100ms);
        capture.finish.release();
    }
    QTRY_COMPARE(handed.pictureCount() + handed.failed().size(), pictures + failures.size());
    output.setTicking(false);
    capture.finish.release(8);
    QCOMPARE(handed.pictureCount(), pictures);
    QCOMPARE(handed.failed(), failures);
    QCOMPARE(output.gate().isOpen(), failures.isEmpty());
    // A picture handed over keeps its slot until the main thread is done with it.
    QCOMPARE(output.gate().isPending(), pictures > 0);
}

void VideoCaptureOutputTest::windowStaysTheOneStartedOn_data()
{
    QTest::addColumn<CapturedWindow>("started");
    QTest::addColumn<std::optional<CapturedWindow>>("now");
    QTest::addColumn<bool>("matches");

    const auto changed = [](const std::function<void(CapturedWindow &)> &change) {
        CapturedWindow window = outputWindow;
        change(window);
        return std::optional(window);
    };
    QTest::newRow("unchanged") << outputWindow << std::optional(outputWindow) << true;
    QTest::newRow("moved by one pixel")
        << outputWindow << changed([](CapturedWindow &w) { w.frame.translate(0, 1); }) << false;
    QTest::newRow("resized") << outputWindow << changed([](CapturedWindow &w) { w.frame.setWidth(1279); })
                             << false;
    QTest::newRow("renamed") << outputWindow
                             << changed([](CapturedWindow &w) { w.title = u"Other Video - YouTube"_s; }) << false;
    QTest::newRow("hidden") << outputWindow << changed([](CapturedWindow &w) { w.onScreen = false; }) << false;
    QTest::newRow("another process") << outputWindow << changed([](CapturedWindow &w) { w.pid = 4712; })
                                     << false;
    QTest::newRow("closed") << outputWindow << std::optional<CapturedWindow>() << false;
    // A window that names no process could be any program's: it is never taken for the same.
    CapturedWindow ownerless = outputWindow;
    ownerless.pid = -1;
    QTest::newRow("no owning process") << ownerless << std::optional(ownerless) << false;
}

void VideoCaptureOutputTest::windowStaysTheOneStartedOn()
{
    QFETCH(CapturedWindow, started);
    QFETCH(std::optional<CapturedWindow>, now);
    QFETCH(bool, matches);

    QCOMPARE(VideoCaptureOutput::stillMatches(now, started), matches);
}

void VideoCaptureOutputTest::beatsAtMostFifteenTimesASecond()
{
    // A beat even a little shorter than a fifteenth of a second reads more than 15 pictures in
    // some seconds.
    QVERIFY(std::chrono::duration<double>(VideoCaptureOutput::interval)
            >= std::chrono::duration<double>(1.0 / 15));
}

QTEST_GUILESS_MAIN(VideoCaptureOutputTest)
#include "VideoCaptureOutputTest.moc"
