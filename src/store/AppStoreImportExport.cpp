/*
 * Moves the whole configuration in and out of a JSON file. The two entry points only ask the file
 * picker for a path and pass the first one on; the functions that take a path do the reading,
 * checking and writing, and report failures through setError().
 */
#include "model/AtomicFile.h"
#include "model/Persistence.h"
#include "platform/FilePicker.h"
#include "store/AppStore.h"

#include <QFile>
#include <QPointer>

namespace {

const QString jsonType = QStringLiteral("application/json");

} // namespace

void AppStore::importConfiguration()
{
    FilePicker *const picker = m_environment.filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { jsonType };
    // The answer may come after the store is gone, so the callback holds a guarded pointer. An
    // empty list of paths changes nothing.
    const QPointer<AppStore> self(this);
    picker->pick(request, [self](const QStringList &paths) {
        if (self && !paths.isEmpty()) {
            self->importConfigurationFile(paths.first());
        }
    });
}

void AppStore::exportConfiguration()
{
    FilePicker *const picker = m_environment.filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { jsonType };
    request.save = true;
    request.suggestedName = QStringLiteral("Halvorn.json");
    const QPointer<AppStore> self(this);
    picker->pick(request, [self](const QStringList &paths) {
        if (self && !paths.isEmpty()) {
            self->exportConfigurationFile(paths.first());
        }
    });
}

void AppStore::importConfigurationFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(QStringLiteral("The configuration could not be read: ") + file.errorString()
                 + QLatin1Char('.'));
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself and may return only part of the file, so the error state
    // is checked before parsing.
    if (file.error() != QFileDevice::NoError) {
        setError(QStringLiteral("The configuration could not be read: ") + file.errorString()
                 + QLatin1Char('.'));
        return;
    }
    // Parsed and validated in a local first: a rejected file leaves the configuration, the running
    // jobs and the remote results as they were.
    DockConfiguration imported;
    try {
        imported = DockConfiguration::fromJson(bytes);
        imported.validate();
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
        return;
    }

    // Answers still on their way belong to the old widgets and are dropped.
    cancelJobs();
    // The keys are taken before the map is emptied, and the signals follow afterwards, so a
    // listener that looks up its widget finds the old result gone.
    const QList<QUuid> shown = m_remote.keys();
    m_remote.clear();
    for (const QUuid &widget : shown) {
        Q_EMIT remoteChanged(widget);
    }
    setConfig(std::move(imported));
    refreshAll();
}

void AppStore::exportConfigurationFile(const QString &path)
{
    DockConfiguration copy = m_config;
    // Clipboard entries stay out of the exported file; the store's own configuration keeps them.
    copy.clipboard.clear();
    QByteArray bytes;
    try {
        bytes = Persistence::encode(std::move(copy));
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const IoError &failure) {
        setError(QStringLiteral("The configuration could not be exported: ") + failure.message()
                 + QLatin1Char('.'));
    }
}
