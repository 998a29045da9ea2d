#pragma once

#include <QLatin1StringView>

// The options of the direct providers' connection forms, besides the shared ones of
// WidgetOption ("endpoint", "connectionMode", "site", "currency", "username").
namespace DirectOption {

inline constexpr QLatin1StringView websiteID { "websiteID" };
inline constexpr QLatin1StringView shop { "shop" };
inline constexpr QLatin1StringView periodDays { "periodDays" };
inline constexpr QLatin1StringView shopifyReportMode { "shopifyReportMode" };
inline constexpr QLatin1StringView channel { "channel" };
inline constexpr QLatin1StringView dropboxPath { "dropboxPath" };
inline constexpr QLatin1StringView server { "server" };
inline constexpr QLatin1StringView entity { "entity" };
inline constexpr QLatin1StringView symbols { "symbols" };

} // namespace DirectOption
