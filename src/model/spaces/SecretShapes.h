#pragma once

#include <QList>
#include <QStringView>

// Secrets told by their shape alone, whatever names them: the tokens that secret scanners know
// by their prefix and form (GitHub's "ghp_…", Slack's "xoxb-…", AWS's "AKIA…", GitLab's
// "glpat-…", Telegram's bot tokens, Twilio's "SK…", and the like), a JSON Web Token, a private
// key, a Base64 "user:password", and a webhook address that carries its secret in its path.
namespace SecretShapes {

// Where a token lies in a word: its first character and its length.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// The tokens and JSON Web Tokens in the word (text without spaces), in order, or the word itself
// (quotes and brackets around it aside) when it is a Base64 "user:password".
QList<Span> tokensIn(QStringView word);

// Whether the address ("scheme://host/path…", without the prose after it) is a webhook's: a
// segment of its path that looks random (letters, digits, "_" and "-", with letters and digits
// both, at least 16 long) follows a "services", "hooks" or "webhooks" segment, or any segment of
// at least 6 such characters follows a host that names hooks.
bool isWebhook(QStringView address);

// Whether the text holds a private key's armour ("-----BEGIN … PRIVATE KEY-----").
bool holdsPrivateKey(QStringView text);

} // namespace SecretShapes
