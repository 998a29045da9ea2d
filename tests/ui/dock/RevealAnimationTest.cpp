#include "model/diagnostics/ProbeCounters.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/dock/SpringDriver.h"
#include "ui/dock/SpringValue.h"

#include <QSignalSpy>
#include <QTest>

// The spring driver and the two views it moves: the dock's sliding container and the panels'
// growing presentation.
class RevealAnimationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSpringAtRestOnTheTargetDoesNothing()
    {
        QWidget view;
        view.show();
        SpringDriver driver(&view);
        QSignalSpy changes(&driver, &SpringDriver::changed);
        driver.animate(0, SpringPreset::reveal, true, false);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!driver.isRunning());
    }

    void landsAtOnceWithoutAnimationOrOffScreen_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("shown");
        QTest::newRow("animation off") << false << true;
        QTest::newRow("view not on screen") << true << false;
    }

    void landsAtOnceWithoutAnimationOrOffScreen()
    {
        QFETCH(bool, animated);
        QFETCH(bool, shown);
        QWidget view;
        view.setVisible(shown);
        SpringDriver driver(&view);
        QSignalSpy changes(&driver, &SpringDriver::changed);
        driver.animate(1, SpringPreset::panel, animated, false);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toDouble(), 1.0);
        QVERIFY(!driver.isRunning());
    }

    void runsFrameByFrameAndTurnsWithoutAJump()
    {
        QWidget view;
        view.show();
        SpringDriver driver(&view);
        driver.animate(1, SpringPreset::reveal, true, false);
        QVERIFY(driver.isRunning());

        // The first frame steps by the display's nominal frame time, whatever its timestamp.
        RevealSpring expected { 0, 0, 1 };
        expected.step(driver.frameDuration(), 0.4, 1.0);
        driver.frame(1000.0);
        QCOMPARE(driver.spring(), expected);
        driver.frame(1000.05);
        const RevealSpring before = driver.spring();
        QVERIFY(before.velocity > 0);

        // A new target keeps the running frames and the present speed.
        driver.animate(0, SpringPreset::reveal, true, false);
        QVERIFY(driver.isRunning());
        QCOMPARE(driver.spring().value, before.value);
        QCOMPARE(driver.spring().velocity, before.velocity);
        driver.frame(1000.06);
        QVERIFY(std::abs(driver.spring().value - before.value) < 0.05);

        double time = 1000.06;
        while (driver.isRunning() && time < 1010) {
            time += 1.0 / 60;
            driver.frame(time);
        }
        QCOMPARE(driver.spring(), (RevealSpring { 0, 0, 0 }));
    }

    // Every frame of the spring counts, and only while counting is on.
    void framesAreCountedWhileCounting()
    {
        QWidget view;
        view.show();
        SpringDriver driver(&view);
        driver.animate(1, SpringPreset::reveal, true, false);
        ProbeCounters::shared().reset();
        driver.frame(1000.0);
        QCOMPARE(ProbeCounters::shared().snapshot().value("revealFrame"), 0);
        ProbeCounters::setEnabled(true);
        driver.frame(1000.02);
        driver.frame(1000.04);
        QCOMPARE(ProbeCounters::shared().snapshot().value("revealFrame"), 2);
    }

    void theDockLetsClicksThroughUntilMoreThanHalfShown()
    {
        auto *content = new QWidget;
        DockContentContainer container(content);
        container.resize(100, 100);
        container.configure(QRect(0, 0, 100, 50), 50, true);

        Q_EMIT container.driver().changed(0.5);
        QVERIFY(container.hitFrame().isEmpty());
        QVERIFY(content->testAttribute(Qt::WA_TransparentForMouseEvents));

        Q_EMIT container.driver().changed(0.51);
        // 0.49 of the travel below its resting place.
        QCOMPARE(container.contentFrame(), QRect(0, 25, 100, 50));
        QCOMPARE(container.hitFrame(), container.contentFrame());
        QVERIFY(!content->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Upwards for a dock at the top; not at all with reduced motion.
        container.configure(QRect(0, 50, 100, 50), 50, false);
        QCOMPARE(container.contentFrame(), QRect(0, 25, 100, 50));
        container.setRevealed(true, false, true);
        Q_EMIT container.driver().changed(0.2);
        QCOMPARE(container.contentFrame(), QRect(0, 50, 100, 50));
    }

    void aPanelGrowsFromItsAnchorAndOvershootsSlightly()
    {
        PanelPresentation presentation(new QWidget);
        presentation.resize(200, 100);
        QCOMPARE(presentation.opacity(), 0.0);
        presentation.show();
        presentation.present(QPointF(150, 0), false);
        QVERIFY(presentation.driver().isRunning());
        QCOMPARE(presentation.transform().map(QPointF(150, 0)), QPointF(150, 0));
        QCOMPARE(presentation.transform().m11(), 0.92);

        double largest = 0;
        double time = 0;
        while (presentation.driver().isRunning() && time < 10) {
            time += 1.0 / 60;
            presentation.driver().frame(time);
            largest = std::max(largest, presentation.transform().m11());
            QVERIFY(presentation.opacity() <= 1.0);
        }
        QVERIFY2(largest > 1.0005 && largest < 1.002, qPrintable(QString::number(largest, 'f', 5)));
        QVERIFY(presentation.transform().isIdentity());
        QCOMPARE(presentation.opacity(), 1.0);
    }

    void reducedMotionOnlyFades()
    {
        PanelPresentation presentation(new QWidget);
        presentation.resize(200, 100);
        presentation.show();
        presentation.present(QPointF(10, 10), true);
        presentation.driver().frame(0.0);
        QVERIFY(presentation.transform().isIdentity());
        QVERIFY(presentation.opacity() > 0 && presentation.opacity() < 1);
    }

    void aPanelNotOnScreenAppearsAtOnce()
    {
        PanelPresentation presentation(new QWidget);
        presentation.resize(200, 100);
        presentation.present(QPointF(10, 10), false);
        QVERIFY(!presentation.driver().isRunning());
        QVERIFY(presentation.transform().isIdentity());
        QCOMPARE(presentation.opacity(), 1.0);
    }

    // The row's motions glide on a spring, or, while motion is reduced, ease out over 0.15 s:
    // nine frames at 60 a second, the first covering more of the way than the last, never past
    // the target; a spring taking over mid-way starts from where the value stands.
    void theRowsMotionsEaseOutWhileMotionIsReduced()
    {
        SpringValue value(0);
        value.aim(100, SpringValue::reduced, true);
        QList<double> steps;
        int frames = 0;
        while (value.step(1.0 / 60) && frames < 100) {
            ++frames;
            steps.append(value.value());
        }
        QCOMPARE(frames + 1, 9);
        QCOMPARE(value.value(), 100.0);
        QVERIFY(!value.isMoving());
        QVERIFY(steps.first() > 100 - steps.last());
        for (const double step : std::as_const(steps)) {
            QVERIFY(step > 0 && step < 100);
        }

        value.aim(0, SpringValue::reduced, true);
        QVERIFY(value.step(1.0 / 60));
        const double midway = value.value();
        value.aim(50, SpringValue::standard, true);
        QVERIFY(value.step(1.0 / 60));
        QVERIFY(std::abs(value.value() - midway) < 10);
    }
};

QTEST_MAIN(RevealAnimationTest)
#include "RevealAnimationTest.moc"
