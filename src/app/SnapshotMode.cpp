/*
 * Gives Snapshot::run the arguments and a text stream over standard output, and returns its
 * result.
 */
#include "app/SnapshotMode.h"

#include "ui/diagnostics/Snapshot.h"

#include <QTextStream>
#include <cstdio>

namespace SnapshotMode {

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    return Snapshot::run(arguments, out);
}

} // namespace SnapshotMode
