/*
 * Converts between newline-separated option text and a list, edits the list by exact string
 * comparison, and checks an address before it becomes a link.
 */
#include "model/configuration/BookmarkList.h"

using namespace Qt::StringLiterals;

namespace BookmarkList {

QStringList read(const QString &option)
{
    return option.split(u'\n', Qt::SkipEmptyParts);
}

QString write(const QStringList &addresses)
{
    // An address holding a line feed would come back from read() as two entries.
    return addresses.join(u'\n');
}

std::optional<QUrl> webAddress(const QString &text)
{
    // QUrl reports schemes in lower case, so the scheme is read from the text itself.
    if (!text.startsWith("https:"_L1) && !text.startsWith("http:"_L1)) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    // "https:page" passes the prefix test but has no host, so it is refused here.
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

QStringList added(QStringList addresses, const QString &address)
{
    if (!addresses.contains(address)) {
        addresses.append(address);
    }
    return addresses;
}

QStringList removed(QStringList addresses, const QString &address)
{
    addresses.removeAll(address);
    return addresses;
}

} // namespace BookmarkList
