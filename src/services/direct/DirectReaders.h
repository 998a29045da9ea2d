#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/direct/DirectContext.h"
#include "services/direct/DirectProvider.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The reading of a configured direct-provider widget with its credential: the provider's first
// request, then, where the provider needs more, its further requests strictly one after another,
// checking for cancellation before each. Every error passes unchanged.
namespace DirectReaders {

// Ledger pages and listing pages read at most per refresh; past them the value is partial.
inline constexpr int pageCap = 20;
inline constexpr int pageSize = 100;

QCoro::Task<RemoteValue> read(DirectProvider provider, DockWidget widget, std::optional<QString> credential,
                              DirectContext context);

// The net payments of the ledger entries read, in the widget's currency.
RemoteValue dodoValue(const QJsonArray &entries, const QString &currency, bool partial, const QDateTime &now);

} // namespace DirectReaders
