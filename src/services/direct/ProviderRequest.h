#pragma once

#include "model/configuration/DockWidget.h"
#include "services/direct/DirectHosts.h"
#include "services/direct/DirectProvider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

// One request a direct provider sends: the address with its query, the credential that travels
// as a bearer token, the JSON body of a POST and the extra headers. Built from the configured
// widget; the builders are pure, so each address can be checked on its own.
struct ProviderRequest
{
    QUrl url;
    std::optional<QString> token;
    std::optional<QJsonObject> body;
    QMap<QString, QString> headers;

    // The provider's first request at the instant `now`; the date windows are whole days in UTC.
    // Shopify reads through its own reader and has none here.
    static ProviderRequest first(DirectProvider provider, const DockWidget &widget,
                                 const std::optional<QString> &credential, const QDateTime &now);

    // The ledger page of the given number over the 30 days before `now`.
    static ProviderRequest dodoPage(const DockWidget &widget, const QString &credential, const QDateTime &now,
                                    int page);
    // The overview's items of DataFast, which its daily series repeats.
    static QMap<QString, QString> dataFastQuery(const DockWidget &widget, const QDateTime &now);
    static ProviderRequest dataFastSeries(const DirectHosts &hosts, QMap<QString, QString> overview,
                                          const QString &credential);
    static ProviderRequest gmailList(const DirectHosts &hosts, const QString &credential);
    static ProviderRequest gmailMessage(const DirectHosts &hosts, const QString &id,
                                        const QString &credential);
    static ProviderRequest dropboxContinue(const DirectHosts &hosts, const QString &cursor,
                                           const QString &credential);
    // The key travels as the query item "apikey", as the service requires, never in a header.
    static ProviderRequest twelveDataQuote(const DockWidget &widget, const QString &symbol,
                                           const QString &key);
    static ProviderRequest twelveDataSeries(const DirectHosts &hosts, const QString &symbol,
                                            const QString &key);
};
