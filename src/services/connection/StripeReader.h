#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The Stripe revenue widget: the net of the account's balance transactions of the last 30 days
// in the widget's currency, read 100 per request, at most 30 pages.
namespace StripeReader {

inline constexpr int pageCap = 30;
inline constexpr qint64 windowSeconds = 2'592'000;

// How many decimal places Stripe's minor unit of the currency has: 0 for yen, 3 for dinar, 2
// for the rest. Iceland's and Uganda's currencies count in hundredths at Stripe.
int exponent(const QString &currency);

// The amount of a net in minor units, as a currency text in the user's locale.
QString amount(double net, const QString &currency);

// Reads the configured widget ("endpoint" and "currency") with the secret key as a bearer
// credential.
QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context);

} // namespace StripeReader
