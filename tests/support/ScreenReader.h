#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QProcess>
#include <QStringList>
#include <QTest>

// Reading a program as a screen reader does: a Python script of AT-SPI calls run beside the
// test, over the desktop's accessibility bus.
namespace ScreenReader {

// A desktop's session starts the accessibility bus; here the test's private session asks for it.
// Why it did not answer, or nothing once it did.
inline QString startBus()
{
    const QDBusMessage start = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(start, QDBus::Block, 20000);
    return address.type() == QDBusMessage::ReplyMessage ? QString() : address.errorMessage();
}

// Runs `script` with `arguments` while this program's event loop goes on, so a program that is
// read answers the reader; what it printed, one line each. Nothing when it did not finish in
// 30 s.
inline QStringList run(const char *script, const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList { QStringLiteral("-c"), QString::fromUtf8(script) } + arguments);
    if (!python.waitForStarted()
        || !QTest::qWaitFor([&] { return python.state() == QProcess::NotRunning; }, 30000)) {
        qWarning() << "the reader did not finish";
        python.kill();
        python.waitForFinished();
        return {};
    }
    if (python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace ScreenReader
