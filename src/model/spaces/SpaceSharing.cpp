#include "model/spaces/SpaceSharing.h"

#include "model/spaces/SpaceImportRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString nulFree(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

// The words of a name, in lower case: split at anything but letters and digits, and where a
// capital follows a small letter ("X-Amz-Credential", "session_id", "authToken").
QStringList wordsOf(const QString &name)
{
    QStringList words;
    QString word;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const QChar c = name.at(at);
        if (!c.isLetterOrNumber()) {
            if (!word.isEmpty()) {
                words.append(word.toLower());
                word.clear();
            }
            continue;
        }
        if (c.isUpper() && at > 0 && name.at(at - 1).isLower() && !word.isEmpty()) {
            words.append(word.toLower());
            word.clear();
        }
        word += c;
    }
    if (!word.isEmpty()) {
        words.append(word.toLower());
    }
    return words;
}

bool holdsWord(const QString &name, const QSet<QString> &words)
{
    const QStringList found = wordsOf(name);
    return std::any_of(found.cbegin(), found.cend(),
                       [&words](const QString &word) { return words.contains(word); });
}

// A parameter that signs or authorises the address it is part of.
bool isSigningParameter(const QString &name)
{
    static const QSet<QString> words { u"signature"_s, u"credential"_s, u"sig"_s };
    return SpaceSharing::isSecretName(name) || holdsWord(name, words)
        || name.compare("code"_L1, Qt::CaseInsensitive) == 0;
}

// Every address's user part taken out: the authority runs from "//" to the first "/", "?" or
// "#", and a password may itself hold "@", so all of it up to its last "@" goes.
QString withoutUserParts(const QString &value)
{
    static const QRegularExpression userPart(uR"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/?#\s"'<>\\]*@)"_s);
    QString result = value;
    result.replace(userPart, u"\\1"_s);
    return result;
}

// The request headers without those that carry a secret: members of a JSON object, or lines of
// "Name: value".
QString withoutSecretHeaders(const QString &headers)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(headers.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        QJsonObject object = document.object();
        const QStringList names = object.keys();
        const auto secret = std::count_if(names.cbegin(), names.cend(), SpaceSharing::isSecretName);
        if (secret == 0) {
            return headers;
        }
        for (const QString &name : names) {
            if (SpaceSharing::isSecretName(name)) {
                object.remove(name);
            }
        }
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    QStringList kept;
    for (const QString &line : headers.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0 || !SpaceSharing::isSecretName(line.left(colon).trimmed())) {
            kept.append(line);
        }
    }
    return kept.join(u'\n');
}

} // namespace

namespace SpaceSharing {

bool isSecretName(const QString &name)
{
    static const QSet<QString> words { u"auth"_s,   u"authorization"_s, u"pwd"_s, u"session"_s,
                                       u"cookie"_s, u"cookies"_s,       u"jwt"_s };
    const QString bare = nulFree(name);
    return SpaceImport::credentialKey(bare) || holdsWord(bare, words);
}

QMap<QString, QString> withoutSecrets(const QMap<QString, QString> &options)
{
    static const QSet<QString> headerWords { u"header"_s, u"headers"_s };
    QMap<QString, QString> kept;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        if (isSecretName(it.key())) {
            continue;
        }
        QString value = nulFree(it.value());
        if (holdsWord(nulFree(it.key()), headerWords)) {
            value = withoutSecretHeaders(value);
        }
        value = SpaceImport::withoutAddressParameters(withoutUserParts(value), isSigningParameter);
        kept.insert(it.key(), value);
    }
    return kept;
}

} // namespace SpaceSharing
