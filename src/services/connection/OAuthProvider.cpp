/*
 * Gives the fixed values that differ between the three sign-in services: addresses, scope,
 * redirect port, client field name and labels. The functions share no state and work out each
 * answer from their argument alone. Text enters by two separate routes, fromString for the stored
 * name and match for a widget kind, and the resulting enum value selects the answer everywhere
 * else.
 */
#include "services/connection/OAuthProvider.h"

#include "services/direct/DirectHosts.h"

using namespace Qt::StringLiterals;

// The API address comes from a default DirectHosts, so it is not written a second time here.
OAuthEndpoints OAuthEndpoints::of(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return { u"https://accounts.google.com/o/oauth2/v2/auth"_s, u"https://oauth2.googleapis.com/token"_s,
                 DirectHosts {}.gmail };
    case OAuthProvider::dropbox:
        return { u"https://www.dropbox.com/oauth2/authorize"_s, u"https://api.dropboxapi.com/oauth2/token"_s,
                 DirectHosts {}.dropbox };
    case OAuthProvider::tiktok:
        return { u"https://www.tiktok.com/v2/auth/authorize/"_s,
                 u"https://open.tiktokapis.com/v2/oauth/token/"_s, DirectHosts {}.tikTok };
    }
    // Reached only by a value outside the enum, which is undefined behaviour, so stored text has
    // to pass through fromString first.
    Q_UNREACHABLE();
    return {};
}

namespace OAuthProviders {

// These names are written into stored records; after a rename, OAuthRecord::fromJson would return
// none for records saved earlier.
QString toString(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return u"gmail"_s;
    case OAuthProvider::dropbox:
        return u"dropbox"_s;
    case OAuthProvider::tiktok:
        return u"tiktok"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<OAuthProvider> fromString(const QString &text)
{
    // Comparing against toString keeps reading and writing in step. A provider left out of this
    // list could be saved but not read back.
    for (const OAuthProvider provider :
         { OAuthProvider::gmail, OAuthProvider::dropbox, OAuthProvider::tiktok }) {
        if (text == toString(provider)) {
            return provider;
        }
    }
    return std::nullopt;
}

std::optional<OAuthProvider> match(const QString &kind)
{
    // Case matters: "gmailInbox" matches and "Gmail" does not. The stored name "tiktok" is no
    // widget kind and gives none.
    if (kind.startsWith("gmail"_L1)) {
        return OAuthProvider::gmail;
    }
    if (kind == "dropbox"_L1) {
        return OAuthProvider::dropbox;
    }
    if (kind == "socialTikTok"_L1) {
        return OAuthProvider::tiktok;
    }
    return std::nullopt;
}

QString clientKey(OAuthProvider provider)
{
    return provider == OAuthProvider::tiktok ? u"client_key"_s : u"client_id"_s;
}

QString scope(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return u"https://www.googleapis.com/auth/gmail.readonly"_s;
    case OAuthProvider::dropbox:
        return u"files.metadata.read"_s;
    case OAuthProvider::tiktok:
        return u"user.info.basic,user.info.profile,user.info.stats"_s;
    }
    Q_UNREACHABLE();
    return {};
}

quint16 loopbackPort(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        // With 0 the system picks the port, and OAuthLoopback::start puts the real one in the
        // redirect address. A fixed port that is taken makes start throw.
        return 0;
    case OAuthProvider::dropbox:
        return 43879;
    case OAuthProvider::tiktok:
        return 43880;
    }
    Q_UNREACHABLE();
    return 0;
}

QString displayName(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return u"Gmail"_s;
    case OAuthProvider::dropbox:
        return u"Dropbox"_s;
    case OAuthProvider::tiktok:
        return u"TikTok"_s;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace OAuthProviders
