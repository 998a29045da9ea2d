/*
 * Turns a configuration into bytes and puts them on disk. Encoding runs first, so a failed
 * validation throws before the folder or file is touched.
 */
#include "model/configuration/Persistence.h"

#include "model/common/AtomicFile.h"
#include "model/common/JsonWriter.h"

#include <QFileInfo>

namespace Persistence {

QByteArray encode(DockConfiguration configuration)
{
    configuration.validate();
    JsonWriter::Stream stream;
    configuration.writeJson(stream);
    return stream.take();
}

void save(const DockConfiguration &configuration, const QString &path)
{
    const QByteArray bytes = encode(configuration);
    AtomicFile::makeFolders(QFileInfo(path).absolutePath());
    AtomicFile::write(path, bytes);
}

} // namespace Persistence
