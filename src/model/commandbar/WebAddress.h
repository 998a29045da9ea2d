#pragma once

#include <QSet>
#include <QString>
#include <optional>

// The one rule that decides whether a text is a web address: the command bar offers such a
// text for opening, and the clipboard history files such a copy under links.
namespace CommandSources {

// The last labels accepted for an address typed without a scheme, besides any two letters.
const QSet<QString> &topLevelDomains();

// The address to open for an already trimmed text, or none when the text is no web address:
// a text with an "http://" or "https://" scheme as typed, or a host with a known last label and
// an optional path, as "https://" followed by the text exactly (host case and user information
// included). Pure; any thread.
std::optional<QString> address(const QString &text);

} // namespace CommandSources
