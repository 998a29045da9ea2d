#pragma once

#include <QMap>
#include <QString>

// What a Space made on this computer leaves behind, besides what any Space is cleaned of: the
// user's secrets in the other shapes widget settings hold them in. A Space is made to be shared,
// and an import keeps such values (only credential keys refuse it), so the export takes them out.
namespace SpaceSharing {

// Whether an option key, a request header's name, a parameter's name or a JSON member's name
// names a secret: a credential's key, or one holding "auth", "authorization", "bearer",
// "credential", "credentials", "passphrase", "pwd", "session", "sessionid", "sid", "jsessionid",
// "phpsessid", "cookie", "cookies" or "jwt" as a word of its own ("authToken", "session_id",
// "Set-Cookie", "PHPSESSID", but not "author" or "sessions"). NUL characters do not hide a name.
bool isSecretName(const QString &name);

// The options without those that name secrets, and every value read the way the widget that
// holds it could read it, with what carries a secret taken out:
//  - a value that is a JSON object or list loses the members named like secrets, the
//    name-and-value entries whose name does ({"name":"Authorization","value":"…"}) and, inside
//    its text, what any value loses;
//  - a line, or a part of one between ";", "," or "&", that reads "Name: value" or "name=value"
//    with a secret's name goes, and a header's value runs on to the next header ("Cookie: a=1;
//    b=2");
//  - "Bearer" followed by a token goes;
//  - a token known by its shape goes, and a webhook address that carries its secret in its path
//    goes, each from the word that holds it, the characters around it kept (SecretShapes);
//  - every address ("scheme://…") loses its user part ("https://alice:…@host" becomes
//    "https://host") and the query, fragment and path parameters that sign or authorise it, or
//    whose decoded value carries a secret itself, those of a query in the fragment
//    ("#/callback?code=…") too; a closing bracket or a full stop after the address stays. Those
//    that sign are named like secrets, "X-Amz-Signature", "X-Amz-Credential" or "sig", or are a
//    "code" where the address is plainly a sign-in's answer: after a callback's path, or, with a
//    value that looks issued, beside "state", after a sign-in's path or in a fragment of
//    parameters alone;
//  - a value whose percent-decoded text carries a secret goes whole.
// A value that cannot be read safely goes whole too: text framed as JSON that does not read as
// JSON, JSON nested too deep, or encodings wrapped in each other too often. An option whose value
// was all secret goes. Never fails.
QMap<QString, QString> withoutSecrets(const QMap<QString, QString> &options);

// A text the Space carries as text (its name, author and note, a widget's title) without what
// carries a secret, read as a value is, but as prose only: text framed like JSON is not read as
// JSON. Every character around what goes stays, line breaks too; a text whose decoded form
// carries a secret goes whole. Never fails.
QString withoutSecrets(const QString &text);

} // namespace SpaceSharing
