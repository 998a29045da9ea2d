#pragma once

#include "support/ProcessSignal.h"
#include "support/XTools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>
#include <csignal>

// The whole program (the test's HALVORN_EXECUTABLE) started in the given environment, and stopped
// with SIGTERM when this goes.
class RunningDock
{
public:
    explicit RunningDock(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(HALVORN_EXECUTABLE), {});
    }
    ~RunningDock()
    {
        if (m_process.state() != QProcess::NotRunning) {
            signalProcess(m_process.processId(), SIGTERM);
            m_process.waitForFinished(20000);
        }
    }
    RunningDock(const RunningDock &) = delete;
    RunningDock &operator=(const RunningDock &) = delete;

    bool started() { return m_process.waitForStarted(); }
    // Sends SIGTERM; true when the program has ended within `msecs`.
    bool endsOnSigterm(int msecs)
    {
        signalProcess(m_process.processId(), SIGTERM);
        return m_process.waitForFinished(msecs);
    }
    qint64 processId() const { return m_process.processId(); }

    // The dock's window on the screen once it has shown and had a second to settle; empty when it
    // did not show within 20 seconds.
    static QRect settledWindow()
    {
        const QDeadlineTimer deadline(20000);
        while (XTools::windowNamed(QStringLiteral("Halvorn Dock")).isEmpty()) {
            if (deadline.hasExpired()) {
                return {};
            }
            QTest::qWait(100);
        }
        QTest::qWait(1000);
        return XTools::windowNamed(QStringLiteral("Halvorn Dock"));
    }

private:
    QProcess m_process;
};
