#include "model/spaces/SpaceImportRules.h"

#include "model/common/UnicodeText.h"
#include "model/configuration/ReceivedWidget.h"
#include "model/configuration/WidgetOption.h"

#include <QStringList>
#include <algorithm>

namespace {

QString withoutNul(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

// A value that names something on this computer, on any of its lines: a widget that reads it as
// a list (a workflow's steps, for one) would otherwise reach past the first line.
bool reachesFiles(const QString &value)
{
    if (value.contains(QLatin1String("../"))) {
        return true;
    }
    qsizetype start = 0;
    while (start <= value.size()) {
        qsizetype end = start;
        while (end < value.size() && !UnicodeText::isLineBreak(value.at(end))) {
            ++end;
        }
        const QString line = UnicodeText::trimmed(value.mid(start, end - start));
        if (line.startsWith(u'/') || line.startsWith(u'~')
            || line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

namespace SpaceImport {

const QSet<QString> &droppedKeys()
{
    // The wallpaper widget's pictures are files of this computer, and a relative one would be
    // found beside whatever folder the dock runs in.
    static const QSet<QString> keys { QStringLiteral("path"),
                                      QStringLiteral("paths"),
                                      QStringLiteral("folder"),
                                      QStringLiteral("file"),
                                      QStringLiteral("url"),
                                      QStringLiteral("command"),
                                      QStringLiteral("script"),
                                      QString(WidgetOption::wallpapers),
                                      QString(WidgetOption::currentWallpaper) };
    return keys;
}

std::optional<QString> credentialKey(const QString &key)
{
    static const QStringList credentials { QStringLiteral("token"), QStringLiteral("apiKey"),
                                           QStringLiteral("password"), QStringLiteral("secret") };
    const QString bare = withoutNul(key);
    for (const QString &credential : credentials) {
        if (bare.compare(credential, Qt::CaseInsensitive) == 0) {
            return bare;
        }
    }
    return std::nullopt;
}

QString cleanText(const QString &text)
{
    return UnicodeText::leftCharacters(withoutNul(text), maximumTextLength);
}

QMap<QString, QString> sanitise(const QMap<QString, QString> &options)
{
    QMap<QString, QString> kept;
    qsizetype count = 0;
    for (auto it = options.cbegin(); it != options.cend() && count < maximumOptions; ++it) {
        const QString bareKey = withoutNul(it.key());
        if (droppedKeys().contains(bareKey) || credentialKey(bareKey)) {
            continue;
        }
        const QString value = cleanText(it.value());
        if (reachesFiles(value)) {
            continue;
        }
        // Each of the outside rule's checks looks at one entry alone, so it is asked entry by
        // entry, on the key as it will be kept.
        const QString key = cleanText(it.key());
        if (!ReceivedWidget::options({ { key, value } }, ReceivedWidget::Origin::outside).contains(key)) {
            continue;
        }
        kept.insert(key, value);
        ++count;
    }
    return kept;
}

bool isAppIdentifier(const QString &identifier)
{
    if (identifier.isEmpty() || identifier.size() > maximumIdentifierLength || identifier.startsWith(u'.')
        || identifier.startsWith(u'-')) {
        return false;
    }
    return std::all_of(identifier.cbegin(), identifier.cend(), [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == u'.' || c == u'_' || c == u'-';
    });
}

} // namespace SpaceImport
