#pragma once

#include <QMap>
#include <QString>

// What a Space made on this computer leaves behind, besides what any Space is cleaned of: the
// user's secrets in the other shapes widget settings hold them in. A Space is made to be shared,
// and an import keeps such values (only credential keys refuse it), so the export takes them out.
namespace SpaceSharing {

// Whether an option key or a request header's name names a secret: a credential's key, or one
// holding "auth", "authorization", "pwd", "session", "cookie", "cookies" or "jwt" as a word of
// its own ("authToken", "session_id", "Set-Cookie", but not "author" or "sessions").
bool isSecretName(const QString &name);

// The options without the keys that name secrets; without the lines of request headers (in an
// option whose key holds "header" or "headers" as a word) whose name does, or such members when
// the headers are a JSON object; and with every address in the values ("scheme://…") without
// its user part ("https://alice:…@host" becomes "https://host") and without the parameters that
// sign or authorise it (those named like secrets, "X-Amz-Signature", "X-Amz-Credential", "sig",
// OAuth's "code"). NUL characters do not hide a name. Never fails.
QMap<QString, QString> withoutSecrets(const QMap<QString, QString> &options);

} // namespace SpaceSharing
