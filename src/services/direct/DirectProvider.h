#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/direct/DirectContext.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The web services a connected widget reads directly with the user's own credential: which
// service serves a kind, its connection form and help sentence, the check that puts a widget
// into the service's native connection, one reading of it and the decoding of its answers.
// Failures throw DomainError with the sentence the editor or the widget shows.
class DirectProvider
{
public:
    enum Case
    {
        polar,
        dodoPayments,
        dub,
        simpleAnalytics,
        dataFast,
        shopify,
        youTube,
        x,
        tikTok,
        gmail,
        dropbox,
        homeAssistant,
        twelveData,
    };

    constexpr DirectProvider(Case provider)
        : m_case(provider)
    {
    }
    Case provider() const { return m_case; }
    bool operator==(const DirectProvider &) const = default;

    // The provider of a kind, by the exact kind; none for any other.
    static std::optional<DirectProvider> match(const QString &kind);

    // One sentence on what the widget shows and which credential it needs.
    QString explanation() const;
    // The options of the provider's connection form, in display order.
    const QList<ProviderField> &fields() const;

    // A copy of the widget in the provider's native connection: its options checked (and some
    // normalised), "endpoint" set to the provider's fixed address and "connectionMode" to
    // "native". The widget itself is not changed.
    DockWidget configured(const DockWidget &widget, const DirectHosts &hosts = {}) const;

    // Configures the widget, reads its credential, insists on it (Simple Analytics reads public
    // sites without one) and reads the service. Every error passes unchanged.
    QCoro::Task<RemoteValue> fetch(DockWidget widget, DirectContext context = {}) const;

    // The value of one answer of the provider for the configured widget, stamped `now`.
    RemoteValue decode(const QJsonValue &answer, const DockWidget &widget, const QDateTime &now) const;

private:
    Case m_case;
};

// The store domain that the Shopify connection form shows as its sample and asks for by name.
inline constexpr QLatin1StringView shopifySampleDomain { "your-store.myshopify.com" };
