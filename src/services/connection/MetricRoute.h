#pragma once

#include "model/configuration/DockWidget.h"

// Which reader serves a connected widget: the local usage readers by kind and connection mode,
// then in native mode the AI usage providers, the direct providers and the connected services,
// and the generic JSON endpoint for everything else. The first rule that holds wins.
enum class MetricRoute
{
    claudeActivity,
    geminiHistory,
    codexLocal,
    aiUsage,
    directProvider,
    connectedService,
    genericEndpoint,
};

MetricRoute metricRoute(const DockWidget &widget);
