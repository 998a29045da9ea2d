/*
 * Checks when WebHelperClient starts another helper after one that ended without answering. A
 * shell script stands in for the helper and adds a line to a file at each start, so starts are
 * counted from outside the client. The client's delays run on a manual clock while the processes
 * run in real time, so a test first waits for a process to end, then moves the clock to just
 * before and just onto the expected start.
 */
#include "services/usage/WebHelperClient.h"

#include "support/Files.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class WebHelperClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restartDelayGrows_data()
    {
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("after one that answered") << 0 << qint64(0);
        QTest::newRow("one unanswered") << 1 << qint64(1000);
        QTest::newRow("two") << 2 << qint64(2000);
        // The delay doubles from one second: 1000, 2000, 4000, 8000, then 16,000 ms at five. There
        // it stops growing, so forty gives the same.
        QTest::newRow("five") << 5 << qint64(16'000);
        QTest::newRow("many") << 40 << qint64(16'000);
    }
    void restartDelayGrows()
    {
        QFETCH(int, unanswered);
        QFETCH(qint64, delay);
        QCOMPARE(WebHelperClient::restartDelay(unanswered).count(), delay);
    }

    // A helper that says it leaves and ends at once, whatever it is asked: each next one
    // starts only after a longer wait, not again and again.
    void aHelperThatEndsAtOnceIsRestartedLessAndLessOften()
    {
        QTemporaryDir dir;
        const QString helper = dir.filePath(u"helper"_s);
        const QString runs = dir.filePath(u"runs"_s);
        QVERIFY(writeFile(
            helper, u"#!/bin/sh\necho run >> '%1'\necho '{\"event\":\"idle\"}'\n"_s.arg(runs).toUtf8()));
        // The client starts the script as a program, so it needs the execute permission.
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0700) == 0);
        const auto started = [&runs] { return int(readFile(runs).count('\n')); };

        ManualClock clock;
        WebHelperClient client(clock, helper, {});
        QCoro::Task<QJsonObject> asking = client.request(u"read"_s, 60s);
        QTRY_COMPARE(started(), 1);
        // The clock may move only after the client has seen the process end; an earlier step could
        // pass before the delay is being counted.
        QTRY_COMPARE(client.processId(), 0);
        // Real time passes; the manual clock does not, so no second helper may start.
        QTest::qWait(300);
        QCOMPARE(started(), 1);
        for (const auto &[wait, expected] :
             { std::pair { 1s, 2 }, std::pair { 2s, 3 }, std::pair { 4s, 4 } }) {
            // Stopping 100 ms short shows that the delay is no shorter than expected, and the last
            // 100 ms that it is no longer. For the 2 s step: no third start at 1.9 s, the third at
            // 2 s.
            clock.advance(wait - 100ms);
            QTest::qWait(200);
            QCOMPARE(started(), expected - 1);
            clock.advance(100ms);
            QTRY_COMPARE(started(), expected);
            QTRY_COMPARE(client.processId(), 0);
        }
        // The loop used up 7 seconds, so this takes the request past the 60 it was given, and it
        // must end rather than stay pending.
        clock.advance(60s);
        QCOMPARE(QCoro::waitFor(std::move(asking)).value(u"outcome"_s).toString(), u"stopped"_s);
    }

    // The delay after a helper that answered nothing runs on time that is never set: asked again
    // while it runs, the next helper starts when it ends, whatever the wall clock did meanwhile.
    void aRequestDuringTheDelayStartsTheHelperWhenItEnds_data()
    {
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("the clock left alone") << qint64(0);
        QTest::newRow("the clock set back an hour") << qint64(-3'600'000);
        QTest::newRow("the clock set forward a day") << qint64(86'400'000);
    }
    void aRequestDuringTheDelayStartsTheHelperWhenItEnds()
    {
        QFETCH(qint64, clockSet);
        QTemporaryDir dir;
        const QString helper = dir.filePath(u"helper"_s);
        const QString runs = dir.filePath(u"runs"_s);
        QVERIFY(writeFile(helper, u"#!/bin/sh\necho run >> '%1'\n"_s.arg(runs).toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0700) == 0);
        const auto started = [&runs] { return int(readFile(runs).count('\n')); };

        ManualClock clock;
        WebHelperClient client(clock, helper, {});
        // This script never reports "idle", so its end also ends the request, with the clock
        // standing still. In the test above the request outlives several helpers.
        QCOMPARE(QCoro::waitFor(client.request(u"read"_s, 60s)).value(u"outcome"_s).toString(), u"stopped"_s);
        QCOMPARE(started(), 1);
        QTRY_COMPARE(client.processId(), 0);

        // Half of the one-second delay passes before the wall clock jumps; the 500 ms after the
        // new request must complete it, whatever the jump was.
        clock.advance(500ms);
        clock.stepWallClock(std::chrono::milliseconds(clockSet));
        QCoro::Task<QJsonObject> asking = client.request(u"read"_s, 60s);
        QTest::qWait(200);
        QCOMPARE(started(), 1);
        clock.advance(500ms);
        QTRY_COMPARE(started(), 2);
        QCOMPARE(QCoro::waitFor(std::move(asking)).value(u"outcome"_s).toString(), u"stopped"_s);
    }
};

QTEST_GUILESS_MAIN(WebHelperClientTest)
#include "WebHelperClientTest.moc"
