#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The Resend widgets: e-mails sent today and this month, the delivered share and the latest
// e-mails. The list comes newest first, 100 per request, and is read back to the start of the
// month, at most 30 pages.
namespace ResendReader {

inline constexpr int pageCap = 30;

// Reads the configured widget ("endpoint") with the API key as a bearer credential.
QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context);

} // namespace ResendReader
