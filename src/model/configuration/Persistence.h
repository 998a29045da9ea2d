#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QByteArray>
#include <QString>

// The one writer of configuration files. Nothing is written that has not passed validation.
namespace Persistence {

// The bytes of the validated copy: pretty-printed JSON with sorted keys. Throws the
// validation's DomainError; never changes the caller's value.
QByteArray encode(DockConfiguration configuration);

// Validates, encodes, creates the folder, replaces the file atomically with mode 0600.
// Throws DomainError, EncodingError or IoError; on failure the old file is intact.
void save(const DockConfiguration &configuration, const QString &path);

} // namespace Persistence
