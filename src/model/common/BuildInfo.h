#pragma once

#include <QLatin1StringView>
#include <QVariantMap>

// The facts a build was made with, as one map: its version, its build number and, in a build
// that updates itself, the update settings. Written into the program when it is configured;
// whoever reads it is handed the map, so tests give their own.
using BuildInfo = QVariantMap;

namespace BuildInfoKey {

// The version people read (the project's version).
inline constexpr QLatin1StringView shortVersion { "CFBundleShortVersionString" };
// The build number updates are compared by; absent when the build was given none.
inline constexpr QLatin1StringView buildNumber { "CFBundleVersion" };
// The update settings, each present only when the build was configured with it.
inline constexpr QLatin1StringView feedAddress { "HalvornUpdateFeedURL" };
inline constexpr QLatin1StringView publicKey { "HalvornUpdatePublicEDKey" };
inline constexpr QLatin1StringView signedFeed { "HalvornUpdateRequireSignedFeed" };
inline constexpr QLatin1StringView verifyBeforeExtraction { "HalvornUpdateVerifyBeforeExtraction" };
inline constexpr QLatin1StringView systemProfiling { "HalvornUpdateEnableSystemProfiling" };
inline constexpr QLatin1StringView scripting { "HalvornUpdateEnableScripting" };

} // namespace BuildInfoKey

namespace BuildInfoReader {

// The map of this build, read once from what was written in when it was configured.
const BuildInfo &thisBuild();
// The map of a JSON object; an empty map when the text is not one.
BuildInfo fromJson(const QByteArray &json);

} // namespace BuildInfoReader
