/*
 * Turns a file into a validated configuration and a configuration into a file. Reading passes the
 * size limit, JSON parsing and validation in that order, and returns a configuration only when all
 * three succeed. Writing encodes everything in memory before it touches the destination, so a
 * configuration that cannot be encoded leaves an existing file as it was.
 */
#include "store/ConfigurationTransfer.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "model/configuration/Persistence.h"

namespace ConfigurationTransfer {

DockConfiguration read(const QString &path)
{
    const BoundedFile::Result file = BoundedFile::read(path, DockConfiguration::maximumFileBytes);
    if (!file) {
        throw DomainError(QStringLiteral("The configuration could not be read: ")
                          + BoundedFile::reason(file, QStringLiteral("that file")) + u'.');
    }
    try {
        // The user's whole configuration, as config.json holds it: what was exported comes back
        // whole, workflow steps and the paths of launchers and app folders too.
        DockConfiguration imported = DockConfiguration::fromJson(file.bytes);
        imported.validate();
        return imported;
    } catch (const DomainError &) {
        // Passed on unchanged, ahead of the general handler, so its own sentence is not rebuilt
        // from what().
        throw;
    } catch (const std::exception &failure) {
        throw DomainError(QString::fromUtf8(failure.what()));
    }
}

void write(DockConfiguration configuration, const QString &path)
{
    // Clears the by-value parameter only; the caller's configuration keeps its history.
    configuration.clipboard.clear();
    QByteArray bytes;
    try {
        bytes = Persistence::encode(std::move(configuration));
    } catch (const DomainError &) {
        throw;
    } catch (const std::exception &failure) {
        throw DomainError(QString::fromUtf8(failure.what()));
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const IoError &failure) {
        throw DomainError(QStringLiteral("The configuration could not be exported: ") + FileFailure::reason(failure)
                          + QStringLiteral(". Choose another place and try again."));
    }
}

} // namespace ConfigurationTransfer
