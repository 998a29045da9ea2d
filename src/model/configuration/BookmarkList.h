#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The web addresses a bookmarks widget keeps in its "urls" option, one a line, each exactly as
// typed. Pure; any thread.
namespace BookmarkList {

// The addresses of the option text; empty lines make no entry.
QStringList read(const QString &option);
QString write(const QStringList &addresses);

// The address as a link to open: only an http or https address (the scheme as written, in lower
// case) with a host. Addresses also arrive by import, Space or widget transfer, so this is
// checked again before anything is opened.
std::optional<QUrl> webAddress(const QString &text);

// The list with the address at its end, unless an equal entry is there already.
QStringList added(QStringList addresses, const QString &address);
// The list without any entry equal to the address.
QStringList removed(QStringList addresses, const QString &address);

} // namespace BookmarkList
