#include "model/commandbar/WebAddress.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <unicode/uchar.h>

namespace CommandSources {

namespace {

// The text as an address when the URL parser takes it and it names a host: an HTTP address
// without one opens nothing. QUrl only decides: it would lower-case the host of what it gives
// back.
std::optional<QString> parsed(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// A last label of two characters is accepted when both are letters of any script (so "de" and
// "uk" are, "50" is not), any other only when it is listed.
bool isAcceptedLastLabel(const QString &label)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    qsizetype start = 0;
    int characters = 0;
    bool letters = true;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && characters <= 2;
         end = finder.toNextBoundary()) {
        const char32_t scalar = QStringView(label).mid(start, end - start).toUcs4().constFirst();
        letters = letters && u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC);
        ++characters;
        start = end;
    }
    return characters == 2 ? letters : topLevelDomains().contains(label);
}

} // namespace

const QSet<QString> &topLevelDomains()
{
    static const QSet<QString> domains {
        QStringLiteral("com"),   QStringLiteral("org"),    QStringLiteral("net"),    QStringLiteral("edu"),
        QStringLiteral("gov"),   QStringLiteral("mil"),    QStringLiteral("int"),    QStringLiteral("info"),
        QStringLiteral("biz"),   QStringLiteral("dev"),    QStringLiteral("app"),    QStringLiteral("io"),
        QStringLiteral("ai"),    QStringLiteral("co"),     QStringLiteral("me"),     QStringLiteral("tv"),
        QStringLiteral("cc"),    QStringLiteral("xyz"),    QStringLiteral("online"), QStringLiteral("site"),
        QStringLiteral("shop"),  QStringLiteral("store"),  QStringLiteral("blog"),   QStringLiteral("cloud"),
        QStringLiteral("tech"),  QStringLiteral("design"), QStringLiteral("studio"), QStringLiteral("agency"),
        QStringLiteral("page"),  QStringLiteral("wiki"),   QStringLiteral("news"),   QStringLiteral("social"),
        QStringLiteral("space"), QStringLiteral("live"),   QStringLiteral("life"),
    };
    return domains;
}

std::optional<QString> address(const QString &text)
{
    if (text.contains(u' ')) {
        return std::nullopt;
    }
    if (text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))) {
        return parsed(text);
    }

    // The host: the first run of characters other than "/", or the whole text when there is none.
    const qsizetype hostStart = [&text] {
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == u'/') {
            ++i;
        }
        return i;
    }();
    QStringView host = QStringView(text).mid(hostStart);
    host = host.left(host.indexOf(u'/') < 0 ? host.size() : host.indexOf(u'/'));
    if (host.isEmpty()) {
        host = text;
    }

    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() <= 1) {
        return std::nullopt;
    }
    for (const QStringView label : labels) {
        if (label.isEmpty()) {
            return std::nullopt;
        }
    }
    if (!isAcceptedLastLabel(labels.constLast().toString().toLower())) {
        return std::nullopt;
    }
    return parsed(QStringLiteral("https://") + text);
}

} // namespace CommandSources
