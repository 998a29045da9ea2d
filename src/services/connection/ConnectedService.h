#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"
#include "services/connection/ServiceHosts.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The built-in services a widget reads with a personal token or key. Which service serves a
// kind, how a widget is put into the service's native connection (its fixed address, its own
// options checked and normalised), and one reading of it. Failures throw DomainError with the
// sentence the editor or the widget shows.
class ConnectedService
{
public:
    enum Case
    {
        github,
        linear,
        supabase,
        resend,
        plausible,
        stripe,
        crypto,
    };

    constexpr ConnectedService(Case service)
        : m_case(service)
    {
    }
    Case service() const { return m_case; }
    bool operator==(const ConnectedService &) const = default;

    // The service of a kind by the service's name in it, or none.
    static std::optional<ConnectedService> match(const QString &kind);

    // A copy of the widget in the service's native connection: "connectionMode" and "endpoint"
    // set, the service's options checked and normalised. The widget itself is not changed.
    DockWidget configured(const DockWidget &widget, const ServiceHosts &hosts = {}) const;

    // Whether reading the configured widget needs a credential.
    bool needsCredential(const DockWidget &widget) const;

    // Configures the widget with the context's hosts, reads its credential from the context's
    // keychain (none without one), insists on it where one is needed and reads the service.
    QCoro::Task<RemoteValue> fetch(DockWidget widget, ServiceContext context) const;

private:
    Case m_case;
};
