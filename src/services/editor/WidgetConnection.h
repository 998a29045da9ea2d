#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/ConnectedService.h"
#include "services/direct/DirectProvider.h"
#include "services/usage/AIProvider.h"

#include <QString>
#include <optional>

// How a widget of the integration family is connected: the provider its kind belongs to, the
// connection mode it is read in (with the defaults of a widget that has none stored), and the
// sentences the editor and the panel show for it.
namespace WidgetConnection {

// The provider of a kind, tried in the order connected service, direct provider, AI usage
// provider; the first that names one decides and the others stay empty.
struct Provider
{
    std::optional<ConnectedService> service;
    std::optional<DirectProvider> direct;
    std::optional<AIProvider> ai;

    bool isProvider() const { return service || direct || ai; }
};

Provider provider(const QString &kind);

// "codexUsage" and "codexUsageGauge".
bool isCodexKind(const QString &kind);

// The stored "connectionMode"; without one, "native" for a provider kind with no endpoint,
// "custom" for one with an endpoint, "codexLocal" for a Codex kind, and empty otherwise.
QString mode(const DockWidget &widget);

// A provider kind read through the program's own reader of its service.
bool nativeMode(const DockWidget &widget);

// Read by a reader on this computer (the installed Codex, or one connected from the panel), so
// no credential is asked for.
bool isLocalConnection(const DockWidget &widget);

// One sentence on what the provider reads and which credential it needs.
QString explanation(AIProvider provider);
QString explanation(ConnectedService service);

// The title of the credential field, by the kind alone.
QString credentialTitle(const QString &kind);

} // namespace WidgetConnection
