/*
 * Turns a confirmed save dialog into a JSON file. exportDiagnostics() asks for a path, write()
 * awaits sanitizedDiagnostics() for the summary, and that in turn awaits the permission answer
 * before it reads the configuration. The object may be destroyed during the dialog or a wait, so
 * code that uses members afterwards checks a QPointer first.
 */
#include "services/diagnostics/DiagnosticsExport.h"

#include "model/common/AtomicFile.h"
#include "model/common/JsonWriter.h"
#include "model/diagnostics/DiagnosticsSummary.h"
#include "model/diagnostics/WriteFailure.h"
#include "platform/FilePicker.h"
#include "platform/PermissionProbes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSysInfo>

DiagnosticsExport::DiagnosticsExport(const DockConfiguration &configuration, FilePicker *picker,
                                     PermissionProbes *permissions, BuildInfo build, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_picker(picker)
    , m_permissions(permissions)
    , m_build(std::move(build))
{
}

void DiagnosticsExport::exportDiagnostics()
{
    if (!m_picker) {
        return;
    }
    FilePicker::Request request;
    request.save = true;
    request.mimeTypes = { QStringLiteral("application/json") };
    request.suggestedName = QString::fromLatin1(DiagnosticsSummary::suggestedName);
    request.title = QStringLiteral("Export Diagnostics");
    m_picker->pick(request, [self = QPointer(this)](const QStringList &paths) {
        if (self && !paths.isEmpty()) {
            // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs
            // on without its task object.
            self->write(paths.first());
        }
    });
}

QCoro::Task<bool> DiagnosticsExport::accessibilityGranted() const
{
    if (!m_permissions) {
        co_return false;
    }
    QCoro::Task<std::optional<bool>> asking = m_permissions->granted(Permission::accessibility);
    // No member is used after this wait, so it needs no guard of its own.
    const std::optional<bool> granted = co_await asking;
    co_return granted.value_or(false);
}

QCoro::Task<QJsonObject> DiagnosticsExport::sanitizedDiagnostics()
{
    const QPointer<DiagnosticsExport> self(this);
    QCoro::Task<bool> asking = accessibilityGranted();
    const bool granted = co_await asking;
    // write() makes the same check after its own wait, so it never saves this empty object.
    if (!self) {
        co_return QJsonObject();
    }
    DiagnosticsSummary::Facts facts;
    facts.appVersion = DiagnosticsSummary::appVersion(m_build);
    facts.osVersion = QSysInfo::prettyProductName();
    // The screen list belongs to a GUI application; under a plain QCoreApplication the count is 0.
    facts.displayCount = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? int(QGuiApplication::screens().size())
        : 0;
    facts.accessibilityGranted = granted;
    co_return DiagnosticsSummary::summary(m_configuration, facts);
}

// The path is taken by value because the coroutine outlives the caller's list; a reference would
// dangle after the first suspension.
QCoro::Task<> DiagnosticsExport::write(QString path)
{
    const QPointer<DiagnosticsExport> self(this);
    QCoro::Task<QJsonObject> building = sanitizedDiagnostics();
    const QJsonObject summary = co_await building;
    if (!self) {
        co_return;
    }
    try {
        AtomicFile::write(path, DiagnosticsSummary::json(summary));
    } catch (const PosixError &failure) {
        Q_EMIT failed(QStringLiteral("The diagnostics could not be saved because ")
                      + WriteFailure::because(failure.code()) + QStringLiteral("; choose another place."));
    }
}
