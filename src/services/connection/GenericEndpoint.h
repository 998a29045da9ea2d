#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QJsonValue>
#include <memory>
#include <qcoro/qcorotask.h>

class Cancellation;
class Keychain;

// A widget that no service reader claims reads any HTTPS address that answers JSON: one field
// picked by a dotted path ("field"), with text before and after it ("prefix", "suffix") and a
// subtitle ("metricLabel"), sent with the widget's credential as a bearer token when it has one.
namespace GenericEndpoint {

// A cancellation aborts the request in flight.
QCoro::Task<RemoteValue> read(DockWidget widget, const Keychain *keychain,
                              std::shared_ptr<Cancellation> cancellation = {});

// The widget's value of an answer.
RemoteValue value(const DockWidget &widget, const QJsonValue &answer, const QDateTime &now);

} // namespace GenericEndpoint
