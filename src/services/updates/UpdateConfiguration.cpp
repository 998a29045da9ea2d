/*
 * Decides from the build's information whether updates can be checked, and yields either the
 * feed's address and key or the problem that prevents it. `read` first sets apart a build that has
 * neither setting, then leaves the checks to `make`; `describe` turns the same result into a line
 * of text.
 */
#include "services/updates/UpdateConfiguration.h"

#include "model/common/StrictBase64.h"

namespace {

constexpr qsizetype keyLength = 32;

// The feed's address compared as written: the scheme, host and path exactly, no user, password,
// port or query (QUrl would fold a host's case and accept an explicit default port). A fragment
// is not looked at.
std::optional<QUrl> feedAddress(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString expected = QLatin1String("https://") + UpdateConfiguration::makerHost
        + UpdateConfiguration::feedPath;
    // The fragment is cut from the raw text for this comparison but stays in the returned URL: the
    // expected address followed by "#a" passes and comes back with "#a".
    if (text.section(QLatin1Char('#'), 0, 0) != expected) {
        return std::nullopt;
    }
    return url;
}

bool isKey(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) {
        return false;
    }
    const std::optional<QByteArray> key = StrictBase64::decode(value.toString().toLatin1());
    // toLatin1 would turn any other character into "?", which Base64 refuses.
    return key && key->size() == keyLength && value.toString().size() == value.toString().toLatin1().size();
}

// The type is tested before the value, so a flag stored as the text "true" or the number 1 fails.
bool isFlag(const BuildInfo &info, QLatin1StringView key, bool required)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool() == required;
}

} // namespace

namespace UpdateProblems {

QString message(UpdateProblem problem)
{
    switch (problem) {
    case UpdateProblem::notConfigured:
        return QStringLiteral("This build does not check for updates.");
    case UpdateProblem::misconfigured:
        return QStringLiteral("This copy's update settings are not the ones it was built with, so it will "
                              "not check for updates.");
    case UpdateProblem::cannotStart:
        return QLatin1String("Updates could not start. Download the latest version from ")
            + UpdateConfiguration::makerHost + QLatin1Char('.');
    }
    // Reached for a value outside the enumerators; without a default case, compilers can warn when
    // a new problem has no sentence.
    return {};
}

} // namespace UpdateProblems

// One wrong setting is enough to refuse them all, and the result does not tell which. `feed` is
// tested first, so it holds a value at the return.
std::variant<UpdateConfiguration, UpdateProblem> UpdateConfiguration::make(const BuildInfo &info)
{
    const std::optional<QUrl> feed = feedAddress(info.value(BuildInfoKey::feedAddress));
    if (!feed || !isKey(info.value(BuildInfoKey::publicKey)) || !isFlag(info, BuildInfoKey::signedFeed, true)
        || !isFlag(info, BuildInfoKey::verifyBeforeExtraction, true)
        || !isFlag(info, BuildInfoKey::systemProfiling, false) || !isFlag(info, BuildInfoKey::scripting, false)) {
        return UpdateProblem::misconfigured;
    }
    return UpdateConfiguration { *feed, info.value(BuildInfoKey::publicKey).toString() };
}

std::variant<UpdateConfiguration, UpdateProblem> UpdateConfiguration::read(const BuildInfo &info)
{
    // Both must be absent: a build with a key but no address goes on to `make` instead of passing
    // as one without updates.
    if (!info.contains(BuildInfoKey::feedAddress) && !info.contains(BuildInfoKey::publicKey)) {
        return UpdateProblem::notConfigured;
    }
    return make(info);
}

QString UpdateConfiguration::describe(const BuildInfo &info)
{
    const auto result = read(info);
    if (const auto *configuration = std::get_if<UpdateConfiguration>(&result)) {
        return QStringLiteral("checks ") + configuration->feed.toString();
    }
    return QStringLiteral("unavailable — ") + UpdateProblems::message(std::get<UpdateProblem>(result));
}
