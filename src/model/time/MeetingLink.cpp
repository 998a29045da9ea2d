#include "model/time/MeetingLink.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace MeetingLink {

namespace {

// Characters that end a sentence rather than a link.
const QString trailingPunctuation = u".,;:!?'\")]}>"_s;

bool isMeetingHost(const QUrl &url)
{
    // The ASCII form, so that a look-alike in other scripts never equals a host of the list.
    const QString host = url.host(QUrl::EncodeUnicode).toLower();
    if (host.isEmpty()) {
        return false;
    }
    for (const QString &known : hosts()) {
        if (host == known || host.endsWith(u'.' + known)) {
            return true;
        }
    }
    return false;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == "https"_L1 || scheme == "http"_L1;
}

// The links of a text in reading order: full links with a scheme, and bare ones ("www.…",
// "host.tld/…") taken as http. A bare host right after "@" is part of a mail address.
QList<QUrl> links(const QString &text)
{
    static const QRegularExpression pattern(
        uR"((?<![A-Za-z0-9+.\-])[A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"]+)"
        uR"(|(?<![\w@.\-/:])(?:[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,}(?::\d+)?(?:/[^\s<>"]*)?)"_s);
    QList<QUrl> result;
    for (auto match = pattern.globalMatch(text); match.hasNext();) {
        QString candidate = match.next().captured();
        while (!candidate.isEmpty() && trailingPunctuation.contains(candidate.back())) {
            candidate.chop(1);
        }
        if (!candidate.contains("://"_L1)) {
            candidate.prepend("http://"_L1);
        }
        const QUrl url(candidate, QUrl::StrictMode);
        if (url.isValid()) {
            result.append(url);
        }
    }
    return result;
}

} // namespace

const QStringList &hosts()
{
    static const QStringList list { u"zoom.us"_s,           u"meet.google.com"_s, u"teams.microsoft.com"_s,
                                    u"teams.live.com"_s,    u"webex.com"_s,       u"whereby.com"_s,
                                    u"facetime.apple.com"_s };
    return list;
}

std::optional<QUrl> find(const QString &text)
{
    for (const QUrl &url : links(text)) {
        if (isWebScheme(url) && isMeetingHost(url)) {
            return url;
        }
    }
    return std::nullopt;
}

std::optional<QUrl> ofEvent(const std::optional<QUrl> &url, const QString &location, const QString &notes)
{
    QStringList texts;
    if (url) {
        texts.append(url->toString(QUrl::FullyEncoded));
    }
    texts.append(location);
    texts.append(notes);
    return find(texts.join(u'\n'));
}

std::optional<QUrl> joinable(const QUrl &link)
{
    if (!link.isValid() || !isWebScheme(link) || !isMeetingHost(link)) {
        return std::nullopt;
    }
    QUrl secure = link;
    secure.setScheme(u"https"_s);
    if (link.port() == 80) {
        secure.setPort(-1);
    }
    return secure;
}

} // namespace MeetingLink
