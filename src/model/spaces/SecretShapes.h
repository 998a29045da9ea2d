#pragma once

#include <QStringView>

// Secrets told by their shape alone, whatever names them: the tokens that secret scanners know
// by their prefix and form (GitHub's "ghp_…", Slack's "xoxb-…", AWS's "AKIA…", GitLab's
// "glpat-…", Telegram's bot tokens, Twilio's "SK…", and the like), a JSON Web Token, a private
// key, a Base64 "user:password", and a webhook address that carries its secret in its path.
namespace SecretShapes {

// Whether the word (text without spaces) holds a token or a JSON Web Token, or is a Base64
// "user:password" (quotes and brackets around it aside).
bool holdsToken(QStringView word);

// Whether the address ("scheme://host/path…", without the prose after it) is a webhook's: a
// segment of its path that looks random (letters, digits, "_" and "-", with letters and digits
// both, at least 16 long) follows a "services", "hooks" or "webhooks" segment, or any segment of
// at least 6 such characters follows a host that names hooks.
bool isWebhook(QStringView address);

// Whether the text holds a private key's armour ("-----BEGIN … PRIVATE KEY-----").
bool holdsPrivateKey(QStringView text);

} // namespace SecretShapes
