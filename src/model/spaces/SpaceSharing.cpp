#include "model/spaces/SpaceSharing.h"

#include "model/common/UnicodeText.h"
#include "model/spaces/SecretShapes.h"
#include "model/spaces/SpaceImportRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How often a value may hold another that is read on its own (a JSON string, an address's
// parameter, percent-encoded text) before it counts as unreadable, and how deep JSON may nest.
constexpr int maximumLayers = 6;
constexpr int maximumJsonDepth = 32;

QString nulFree(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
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

std::optional<QString> cleaned(const QString &value, int layer);

// Whether the text, read as a value of its own, carries a secret or cannot be read safely.
bool carriesSecret(const QString &text, int layer)
{
    const std::optional<QString> clean = cleaned(text, layer);
    return !clean || *clean != text;
}

// Whether a value looks issued by a sign-in: at least 8 characters of those an address carries
// unencoded, letters and digits both, or at least 20 of them ("SplxlOBeZQQYbYS6WxSbIA",
// "4/0AfJohX…"). A country ("DE") or a word ("shipped") does not.
bool looksIssued(const QString &value)
{
    const bool allowed = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || QStringView(u"-._~+/=").contains(c);
    });
    const bool letter = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isLetter(); });
    const bool digit = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); });
    return allowed && (value.size() >= 20 || (value.size() >= 8 && letter && digit));
}

// A parameter that signs or authorises the address it is part of. "code" does only where the
// address is plainly a sign-in's answer (OAuth's authorization code); elsewhere it is a shop's
// country or a coupon.
bool isSigningParameter(const SpaceImport::AddressParameter &parameter)
{
    using Answer = SpaceImport::AddressParameter::Answer;
    static const QSet<QString> words { u"signature"_s, u"credential"_s, u"sig"_s };
    if (SpaceSharing::isSecretName(parameter.name) || holdsWord(parameter.name, words)) {
        return true;
    }
    if (parameter.name.compare("code"_L1, Qt::CaseInsensitive) != 0) {
        return false;
    }
    return parameter.answer == Answer::plainly
        || (parameter.answer == Answer::maybe && looksIssued(parameter.value));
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

// A JSON value without what carries a secret. `changed` tells whether anything went;
// `unreadable` that the value nests too deep to be judged at all.
struct JsonCleaner
{
    int layer;
    bool changed = false;
    bool unreadable = false;

    // An entry of a list of headers or parameters, {"name": "Authorization", "value": "…"}, whose
    // name is a secret's.
    static bool namesSecret(const QJsonObject &object)
    {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            static const QSet<QString> nameKeys { u"name"_s, u"key"_s, u"header"_s, u"field"_s };
            if (nameKeys.contains(it.key().toLower()) && it.value().isString()
                && SpaceSharing::isSecretName(it.value().toString())) {
                return true;
            }
        }
        return false;
    }

    // None when the value goes.
    std::optional<QJsonValue> clean(const QJsonValue &value, int depth)
    {
        if (depth > maximumJsonDepth) {
            unreadable = true;
            return std::nullopt;
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (namesSecret(object)) {
                changed = true;
                return std::nullopt;
            }
            QJsonObject kept;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                std::optional<QJsonValue> member;
                if (!SpaceSharing::isSecretName(it.key())) {
                    member = clean(it.value(), depth + 1);
                }
                if (member) {
                    kept.insert(it.key(), *member);
                } else {
                    changed = true;
                }
            }
            return kept;
        }
        if (value.isArray()) {
            QJsonArray kept;
            for (const QJsonValue &element : value.toArray()) {
                if (std::optional<QJsonValue> item = clean(element, depth + 1)) {
                    kept.append(*item);
                } else {
                    changed = true;
                }
            }
            return kept;
        }
        if (value.isString()) {
            const QString text = value.toString();
            // Text that cannot be read safely goes, as any value does.
            const std::optional<QString> clean = cleaned(text, layer + 1);
            if (!clean) {
                changed = true;
                return std::nullopt;
            }
            if (*clean != text) {
                changed = true;
            }
            return *clean;
        }
        return value;
    }
};

bool isFramedAsJson(const QString &text)
{
    const QString framed = text.trimmed();
    return (framed.startsWith(u'{') && framed.endsWith(u'}'))
        || (framed.startsWith(u'[') && framed.endsWith(u']'));
}

// JSON without what carries a secret, as compact JSON; the text as it was when nothing went.
// None for text that does not read as JSON: a reader more lenient than this one could still
// find a secret in it.
std::optional<QString> cleanedJson(const QString &text, int layer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    JsonCleaner cleaner { layer };
    const std::optional<QJsonValue> kept = cleaner.clean(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), 0);
    if (cleaner.unreadable) {
        return std::nullopt;
    }
    if (!cleaner.changed) {
        return text;
    }
    if (!kept) {
        return QString();
    }
    const QJsonDocument result
        = kept->isObject() ? QJsonDocument(kept->toObject()) : QJsonDocument(kept->toArray());
    return QString::fromUtf8(result.toJson(QJsonDocument::Compact));
}

// How a part of a text begins: "Name: value" (a header), "name=value" (a pair), or neither.
struct Lead
{
    enum class Form
    {
        none,
        header,
        pair,
    };
    Form form = Form::none;
    QString name;
};

Lead leadOf(QStringView part)
{
    const auto opening = [](QChar c) { return c.isSpace() || QStringView(u"\"'{[(<").contains(c); };
    const auto nameCharacter
        = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; };
    qsizetype at = 0;
    while (at < part.size() && opening(part.at(at))) {
        ++at;
    }
    const qsizetype start = at;
    while (at < part.size() && nameCharacter(part.at(at))) {
        ++at;
    }
    if (at == start) {
        return {};
    }
    const QString name = part.mid(start, at - start).toString();
    while (at < part.size()
           && (UnicodeText::isBlank(part.at(at)) || part.at(at) == u'"' || part.at(at) == u'\'')) {
        ++at;
    }
    if (at < part.size() && part.at(at) == u':') {
        return { Lead::Form::header, name };
    }
    if (at < part.size() && part.at(at) == u'=') {
        return { Lead::Form::pair, name };
    }
    return {};
}

bool holdsBearerToken(QStringView part)
{
    static const QRegularExpression bearer(uR"((?:^|[^A-Za-z0-9])bearer\s+[A-Za-z0-9._~+/=\-]{8,})"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return bearer.match(part.toString()).hasMatch();
}

bool isPartSeparator(QChar c)
{
    return c == u';' || c == u',' || c == u'&' || UnicodeText::isLineBreak(c);
}

// The text without its parts (between line breaks, ";", "," and "&") that set a secret: a header
// or a pair with a secret's name, or a bearer token. A header's value runs on through the parts
// that follow on its line up to the next header ("Cookie: a=1; b=2"), a pair's through the parts
// that name nothing. The text as it was when nothing goes.
QString withoutSecretParts(const QString &text)
{
    struct Part
    {
        QStringView text;
        // What ends it: a separator ("\r\n" counts as one), or nothing at the end of the text.
        QStringView separator;
        bool removed;
    };
    QList<Part> parts;
    enum class Dropping
    {
        nothing,
        header,
        pair,
    } dropping
        = Dropping::nothing;
    bool anyRemoved = false;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isPartSeparator(text.at(end))) {
            ++end;
        }
        qsizetype next = std::min(end + 1, text.size() + 1);
        if (end + 1 < text.size() && text.at(end) == u'\r' && text.at(end + 1) == u'\n') {
            ++next;
        }
        const QStringView part = QStringView(text).mid(start, end - start);
        const Lead lead = leadOf(part);
        bool removed = false;
        if ((lead.form != Lead::Form::none && SpaceSharing::isSecretName(lead.name))
            || holdsBearerToken(part)) {
            removed = true;
            dropping = lead.form == Lead::Form::pair ? Dropping::pair : Dropping::header;
        } else if (dropping == Dropping::header && lead.form != Lead::Form::header) {
            removed = true;
        } else if (dropping == Dropping::pair && lead.form == Lead::Form::none) {
            removed = true;
        } else {
            dropping = Dropping::nothing;
        }
        anyRemoved = anyRemoved || removed;
        const QStringView separator = QStringView(text).mid(end, std::min(next, text.size()) - end);
        parts.append({ part, separator, removed });
        if (!separator.isEmpty() && UnicodeText::isLineBreak(separator.front())) {
            dropping = Dropping::nothing;
        }
        start = next;
    }
    if (!anyRemoved) {
        return text;
    }
    // Two kept parts are joined by the separator that stood before the later one, or by a line
    // break that stood anywhere between them, so that lines stay lines.
    QString result;
    std::optional<qsizetype> previous;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        if (parts.at(index).removed) {
            continue;
        }
        if (previous) {
            QStringView separator = parts.at(index - 1).separator;
            for (qsizetype between = *previous; between < index; ++between) {
                const QStringView candidate = parts.at(between).separator;
                if (!candidate.isEmpty() && UnicodeText::isLineBreak(candidate.front())) {
                    separator = candidate;
                    break;
                }
            }
            result += separator;
        }
        result += parts.at(index).text;
        previous = index;
    }
    return result;
}

// The text without the tokens its words (runs of characters without spaces) hold by their shape,
// and without the webhook addresses in them; every other character, the spaces and line breaks
// around what went among them, as it was.
QString withoutSecretShapes(const QString &text)
{
    static const QRegularExpression address(uR"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>\\`{|}]*)"_s);
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const bool spaces = text.at(at).isSpace();
        qsizetype end = at;
        while (end < text.size() && text.at(end).isSpace() == spaces) {
            ++end;
        }
        QString run = text.mid(at, end - at);
        at = end;
        if (spaces) {
            result += run;
            continue;
        }
        const QList<SecretShapes::Span> tokens = SecretShapes::tokensIn(run);
        for (auto token = tokens.crbegin(); token != tokens.crend(); ++token) {
            run.remove(token->start, token->length);
        }
        for (qsizetype from = 0; from < run.size();) {
            const QRegularExpressionMatch found = address.match(run, from);
            if (!found.hasMatch()) {
                break;
            }
            const qsizetype length = SpaceImport::addressEndInProse(found.capturedView());
            if (SecretShapes::isWebhook(found.capturedView().left(length))) {
                run.remove(found.capturedStart(), length);
                from = found.capturedStart();
            } else {
                from = found.capturedEnd();
            }
        }
        result += run;
    }
    return result;
}

// Text read as prose without what carries a secret; none when its decoded text carries one.
std::optional<QString> cleanedProse(const QString &text, int layer)
{
    QString result = SpaceImport::withoutAddressParameters(
        withoutUserParts(text), [layer](const SpaceImport::AddressParameter &parameter) {
            return isSigningParameter(parameter)
                || (!parameter.value.isEmpty() && carriesSecret(parameter.value, layer + 1));
        });
    result = withoutSecretShapes(withoutSecretParts(result));
    // What a reader decodes must be as clean as what it reads.
    const QString decoded = percentDecoded(result);
    if (decoded != result && carriesSecret(decoded, layer + 1)) {
        return std::nullopt;
    }
    return result;
}

// The value without what carries a secret, read as a reader of it could read it; none when it
// cannot be read safely or its decoded text carries a secret.
std::optional<QString> cleaned(const QString &value, int layer)
{
    if (layer > maximumLayers) {
        return std::nullopt;
    }
    const QString text = nulFree(value);
    if (SecretShapes::holdsPrivateKey(text)) {
        return QString();
    }
    if (isFramedAsJson(text)) {
        return cleanedJson(text, layer);
    }
    return cleanedProse(text, layer);
}

} // namespace

namespace SpaceSharing {

bool isSecretName(const QString &name)
{
    static const QSet<QString> words { u"auth"_s,        u"authorization"_s, u"bearer"_s,  u"credential"_s,
                                       u"credentials"_s, u"passphrase"_s,    u"pwd"_s,     u"session"_s,
                                       u"sessionid"_s,   u"sessid"_s,        u"sid"_s,     u"jsessionid"_s,
                                       u"phpsessid"_s,   u"cookie"_s,        u"cookies"_s, u"jwt"_s };
    const QString bare = nulFree(name);
    return SpaceImport::credentialKey(bare) || holdsWord(bare, words);
}

QMap<QString, QString> withoutSecrets(const QMap<QString, QString> &options)
{
    QMap<QString, QString> kept;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        if (isSecretName(it.key()) || isSecretName(percentDecoded(it.key()))) {
            continue;
        }
        const std::optional<QString> value = cleaned(it.value(), 0);
        // A value that was nothing but a secret leaves nothing worth carrying.
        if (!value || (value->trimmed().isEmpty() && !nulFree(it.value()).trimmed().isEmpty())) {
            continue;
        }
        kept.insert(it.key(), *value);
    }
    return kept;
}

QString withoutSecrets(const QString &text)
{
    const QString bare = nulFree(text);
    if (SecretShapes::holdsPrivateKey(bare)) {
        return {};
    }
    return cleanedProse(bare, 0).value_or(QString());
}

} // namespace SpaceSharing
