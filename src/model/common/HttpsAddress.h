#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The one check of a web address the program opens or connects to: HTTPS with a host and without
// a user name or password. The scheme's case means nothing ("HTTPS:" is "https:"), as the
// standard for addresses has it.
namespace HttpsAddress {

// The address, when the text is one such written in full; parsed strictly, never repaired.
std::optional<QUrl> secure(const QString &text);
bool isSecure(const QUrl &url);

} // namespace HttpsAddress
