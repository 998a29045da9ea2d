#pragma once

#include "services/connection/OAuthProvider.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The stored sign-in of one widget, kept only in the keyring as compact JSON. The type, the
// provider and the client never change; a refresh replaces the tokens and the expiry.
struct OAuthRecord
{
    static constexpr QLatin1StringView currentType { "halvorn.oauth.v1" };

    QString type = currentType;
    OAuthProvider provider = OAuthProvider::gmail;
    QString clientID;
    QString clientSecret;
    QString accessToken;
    QString refreshToken;
    // When the access token expires; stored as seconds since 2001-01-01 UTC.
    QDateTime expires;

    bool operator==(const OAuthRecord &) const = default;

    QByteArray toJson() const;
    // None unless the text is one JSON object with every key of the right JSON type and a
    // known provider; unknown keys are ignored. The type tag is not checked here.
    static std::optional<OAuthRecord> fromJson(const QByteArray &json);
};
