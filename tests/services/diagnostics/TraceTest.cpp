#include "services/diagnostics/Trace.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

// What the notes put on standard error, caught in a file, with Qt's own message handler in
// place as in the program (the test framework's would keep Qt's messages off standard error).
class TraceTest : public QObject
{
    Q_OBJECT

    static QByteArray standardErrorOf(const std::function<void()> &action)
    {
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        const auto restore = qScopeGuard([testHandler] { qInstallMessageHandler(testHandler); });
        QTemporaryFile file;
        if (!file.open()) {
            return "<no file>";
        }
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
        action();
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        file.seek(0);
        return file.readAll();
    }

private Q_SLOTS:
    void writesEachNoteOnceAndOnlyWhenOn()
    {
        int built = 0;
        const auto note = [&built] {
            Trace::note([&built] {
                ++built;
                return QStringLiteral("app icon pressed: Files");
            });
        };

        Trace::setEnabled(false);
        QCOMPARE(standardErrorOf(note), QByteArray());
        QCOMPARE(built, 0);

        Trace::setEnabled(true);
        QCOMPARE(standardErrorOf(note), QByteArray("[trace] app icon pressed: Files\n"));
        QCOMPARE(built, 1);
    }
};

QTEST_GUILESS_MAIN(TraceTest)
#include "TraceTest.moc"
