#pragma once

#include "model/common/BuildInfo.h"

#include <QString>
#include <QUrl>
#include <variant>

// Why a build does not check for updates; each carries the sentence the user reads.
enum class UpdateProblem {
    notConfigured,
    misconfigured,
    cannotStart,
};

namespace UpdateProblems {
QString message(UpdateProblem problem);
} // namespace UpdateProblems

// The update settings a build carries, accepted only in the one combination updates are made
// for: the maker's signed feed over HTTPS, a 32-byte Ed25519 key, verification before unpacking,
// no system profile and no scripting. Any other set is refused whole, so a copy whose settings
// were changed checks nowhere rather than somewhere else.
struct UpdateConfiguration
{
    // The maker's web host, which serves the feed and the updates.
    static constexpr QLatin1StringView makerHost { "brackenfold.com" };
    static constexpr QLatin1StringView feedPath { "/updates/appcast.xml" };

    QUrl feed;
    // The key's Base64 text as the build gives it.
    QString publicKey;

    bool operator==(const UpdateConfiguration &) const = default;

    // The settings of a map that carries them, or `misconfigured`.
    static std::variant<UpdateConfiguration, UpdateProblem> make(const BuildInfo &info);
    // As make(), but `notConfigured` when the map holds neither the feed nor the key.
    static std::variant<UpdateConfiguration, UpdateProblem> read(const BuildInfo &info);
    // One line for reports: "checks " and the feed, or "unavailable — " and why not.
    static QString describe(const BuildInfo &info);
};
