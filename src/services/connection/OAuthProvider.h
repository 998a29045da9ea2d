#pragma once

#include <QString>
#include <optional>

// The services whose readers accept only OAuth access tokens. Stored by raw value.
enum class OAuthProvider
{
    gmail,
    dropbox,
    tiktok,
};

// The fixed addresses of one provider. Tests point them at a loopback server.
struct OAuthEndpoints
{
    // The page the browser signs in on.
    QString authorization;
    // Where codes and refresh tokens are exchanged.
    QString token;
    // The address of the provider's API; a stored sign-in is bound to its host.
    QString api;

    static OAuthEndpoints of(OAuthProvider provider);
};

namespace OAuthProviders {

QString toString(OAuthProvider provider);
// Exactly the three raw values, in their own case.
std::optional<OAuthProvider> fromString(const QString &text);

// The provider a widget kind signs in with: every kind starting with "gmail", exactly
// "dropbox", exactly "socialTikTok".
std::optional<OAuthProvider> match(const QString &kind);

// The name of the client identifier in every query and form ("client_key" for TikTok).
QString clientKey(OAuthProvider provider);
QString scope(OAuthProvider provider);
// The port of the loopback redirect: the ones Dropbox and TikTok apps register, 0 (any free
// port) for Gmail.
quint16 loopbackPort(OAuthProvider provider);
// "Gmail", "Dropbox", "TikTok".
QString displayName(OAuthProvider provider);

} // namespace OAuthProviders
