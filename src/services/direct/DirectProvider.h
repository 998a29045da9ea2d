#pragma once

#include "model/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Keychain;

// The web services a connected widget reads directly with the user's own credential.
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

    QCoro::Task<RemoteValue> fetch(DockWidget widget, const Keychain *keychain) const;

private:
    Case m_case;
};
