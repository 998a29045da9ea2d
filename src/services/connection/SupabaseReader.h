#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The Supabase widgets: a project's REST and Auth requests of the last 24 hours, which must be
// read, and its database disk use, which is shown as unavailable when it cannot be read.
namespace SupabaseReader {

// Reads the configured widget ("endpoint" and "projectRef") with the access token as a bearer
// credential: the request counts first, then the disk.
QCoro::Task<RemoteValue> read(DockWidget widget, QString token, ServiceContext context);

} // namespace SupabaseReader
