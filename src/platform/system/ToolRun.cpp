#include "platform/system/ToolRun.h"

#include "model/common/DomainError.h"
#include "platform/PlatformLog.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <qcoro/qcoroprocess.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int toolTimeout = 10'000;

// Outside the coroutine: the logging macro's local type may not live in its frame.
void toolLog(const QString &program, const QByteArray &said)
{
    qCWarning(lcPlatform).noquote() << program << "failed:" << QString::fromUtf8(said).trimmed();
}

} // namespace

QCoro::Task<> runTool(QString program, QStringList arguments, QString failure)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        throw DomainError(failure + u" "_s + program + u" is not installed."_s);
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    const bool started = co_await qCoro(*process).waitForStarted(toolTimeout);
    // A tool that is done already has nothing left to wait for.
    bool finished = started && process->state() == QProcess::NotRunning;
    if (started && !finished) {
        finished = co_await qCoro(*process).waitForFinished(toolTimeout);
    }
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        throw DomainError(failure + u" "_s + program + u" did not answer."_s);
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        // The tool's own words go to the log; the user reads a sentence of ours.
        toolLog(program, process->readAllStandardError());
        throw DomainError(failure + u" "_s + program + u" reported an error."_s);
    }
}
