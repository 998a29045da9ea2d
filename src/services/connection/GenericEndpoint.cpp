/*
 * Fetches JSON from the address in the widget's options and turns one field of it into display
 * text. read checks the address, looks up the credential, sends the request and passes the answer
 * to value, which sends nothing and takes the moment as a parameter.
 */
#include "services/connection/GenericEndpoint.h"

#include "model/catalog/Catalog.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/Keychain.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <QUrl>

namespace GenericEndpoint {

// The widget is taken by value, so the coroutine keeps its own copy across the awaits. The
// keychain is only pointed to and has to outlive its read.
QCoro::Task<RemoteValue> read(DockWidget widget, const Keychain *keychain,
                              std::shared_ptr<Cancellation> cancellation)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    const QUrl url(endpoint, QUrl::StrictMode);
    if (endpoint.isEmpty() || !url.isValid()) {
        throw DomainError::invalid(QStringLiteral("Connect this widget in its settings."));
    }
    std::optional<QString> credential;
    // Without a keychain the request goes out with no credential.
    if (keychain) {
        QCoro::Task<std::optional<QString>> reading = keychain->read(Keychain::account(widget));
        credential = co_await reading;
    }
    QCoro::Task<QJsonValue> call
        = RemoteAPI::json(url, credential, std::nullopt, true, {}, std::move(cancellation));
    const QJsonValue answer = co_await call;
    co_return value(widget, answer, Clock::system().now());
}

RemoteValue value(const DockWidget &widget, const QJsonValue &answer, const QDateTime &now)
{
    const QJsonValue found = JSONMetric::walk(answer, widget.options.value(WidgetOption::field));
    QString text;
    switch (found.type()) {
    case QJsonValue::Double:
        text = JSONMetric::numberText(found);
        break;
    case QJsonValue::Bool:
        text = found.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case QJsonValue::String:
        text = found.toString();
        break;
    // An array is shown by its length: [4, 5, 6] gives "3". Objects, null and a path that leads
    // nowhere end in the default branch.
    case QJsonValue::Array:
        text = QString::number(found.toArray().size());
        break;
    default:
        throw DomainError::invalid(QStringLiteral("Select a numeric or text field to display."));
    }
    RemoteValue result;
    result.value
        = widget.options.value(WidgetOption::prefix) + text + widget.options.value(WidgetOption::suffix);
    // A label that is set but empty stays as an empty subtitle; the default text is for a missing
    // option.
    const auto label = widget.options.constFind(WidgetOption::metricLabel);
    result.subtitle = label != widget.options.constEnd() ? *label : QStringLiteral("Updated just now");
    result.symbol = Catalog::find(widget.kind).symbol;
    result.updated = now;
    return result;
}

} // namespace GenericEndpoint
