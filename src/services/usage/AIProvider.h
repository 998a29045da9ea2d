#pragma once

#include "model/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Keychain;

// The AI tools whose usage a widget reads from a web service, each at one fixed usage address.
class AIProvider
{
public:
    enum Case
    {
        claude,
        openCode,
        glm,
        copilot,
        cursorPersonal,
        cursorTeam,
        grok,
    };

    constexpr AIProvider(Case provider)
        : m_case(provider)
    {
    }
    Case provider() const { return m_case; }
    bool operator==(const AIProvider &) const = default;

    // The provider of a kind, by the exact kind; none for any other.
    static std::optional<AIProvider> match(const QString &kind);

    // A copy of the widget bound to the provider's usage address ("endpoint", and the
    // "connectionMode" native); a Z.ai widget whose "region" is "china" takes the China host.
    DockWidget configured(const DockWidget &widget) const;

    // The widget's usage windows from the provider's service.
    QCoro::Task<RemoteValue> fetch(DockWidget widget, const Keychain *keychain) const;

private:
    Case m_case;
};
