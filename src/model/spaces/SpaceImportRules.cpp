#include "model/spaces/SpaceImportRules.h"

#include "model/common/UnicodeText.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/ReceivedWidget.h"
#include "model/configuration/WidgetOption.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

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

// Whether a word begins at `at`: after no letter, or with a capital after a small letter.
bool startsWord(const QString &text, qsizetype at)
{
    if (at == 0 || !text.at(at - 1).isLetter() || !text.at(at).isLetter()) {
        return true;
    }
    return text.at(at).isUpper() && text.at(at - 1).isLower();
}

// A parameter's name or value as an address's reader takes it: "+" for a space, "%xx" decoded.
QString decodedPart(QString part)
{
    part.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// How plainly a path (or a web app's route in a fragment) is where a sign-in sends its answer,
// told by its segments as wholes, their words run together ("oauth2-callback", "signin_oidc"):
// one that is or ends in a callback's or a redirect's name says so plainly, one that names a
// sign-in says it may be. A word inside a segment says nothing ("/help/login-problems").
SpaceImport::AddressParameter::Answer answerOfPath(QStringView path)
{
    using Answer = SpaceImport::AddressParameter::Answer;
    static const QSet<QString> callbacks { u"callback"_s, u"callbacks"_s,  u"cb"_s,
                                           u"redirect"_s, u"signinoidc"_s, u"authorized"_s };
    static const QSet<QString> signIns { u"oauth"_s,  u"oauth2"_s, u"oidc"_s, u"auth"_s,
                                         u"signin"_s, u"login"_s,  u"sso"_s };
    Answer answer = Answer::no;
    for (const QStringView segment : path.split(u'/', Qt::SkipEmptyParts)) {
        QString word;
        for (const QChar c : QUrl::fromPercentEncoding(segment.toUtf8()).toLower()) {
            if (c.isLetterOrNumber()) {
                word += c;
            }
        }
        if (callbacks.contains(word) || word.endsWith("callback"_L1) || word.endsWith("redirect"_L1)) {
            return Answer::plainly;
        }
        if (signIns.contains(word)) {
            answer = Answer::maybe;
        }
    }
    return answer;
}

// The parameters, each "name" or "name=value" and split at `separator`, without those that
// `named` holds for. `answer` is how plainly the place they stand in is a sign-in's answer;
// a "state" among them makes them one that may be.
QString withoutParameters(const QString &parameters, QChar separator,
                          SpaceImport::AddressParameter::Answer answer,
                          const SpaceImport::ParameterName &named)
{
    using Answer = SpaceImport::AddressParameter::Answer;
    const QStringList written = parameters.split(separator);
    QList<SpaceImport::AddressParameter> read;
    for (const QString &parameter : written) {
        const qsizetype equals = parameter.indexOf(u'=');
        read.append({ decodedPart(equals < 0 ? parameter : parameter.left(equals)),
                      equals < 0 ? QString() : decodedPart(parameter.mid(equals + 1)) });
    }
    if (answer == Answer::no && std::any_of(read.cbegin(), read.cend(), [](const auto &parameter) {
            return parameter.name.compare("state"_L1, Qt::CaseInsensitive) == 0;
        })) {
        answer = Answer::maybe;
    }
    QStringList kept;
    for (qsizetype index = 0; index < written.size(); ++index) {
        read[index].answer = answer;
        if (!named(read.at(index))) {
            kept.append(written.at(index));
        }
    }
    return kept.join(separator);
}

// The path of an address without the parameters that `named` holds for: a part of the path
// after a ";", or a segment, that reads "name=value", judged by the value up to the next "/" or
// ";". What goes runs on to the next ";" or the path's end. Only an address with a scheme has a
// path; other text is left as it is.
QString withoutPathParameters(const QString &base, const SpaceImport::ParameterName &named)
{
    const qsizetype scheme = base.indexOf(QLatin1String("://"));
    if (scheme < 0 || !base.contains(u'=')) {
        return base;
    }
    const qsizetype pathStart = base.indexOf(u'/', scheme + 3);
    if (pathStart < 0) {
        return base;
    }
    const QStringView path = QStringView(base).mid(pathStart);
    QString result = base.left(pathStart);
    // Each part begins at its "/" or ";".
    qsizetype at = 0;
    while (at < path.size()) {
        qsizetype end = at + 1;
        while (end < path.size() && path.at(end) != u'/' && path.at(end) != u';') {
            ++end;
        }
        const QStringView part = path.mid(at + 1, end - at - 1);
        const qsizetype equals = part.indexOf(u'=');
        if (equals > 0
            && named({ QUrl::fromPercentEncoding(part.left(equals).toUtf8()),
                       QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8()) })) {
            // A segment that goes leaves its "/" for what follows its value.
            if (path.at(at) == u'/') {
                result += u'/';
            }
            const qsizetype semicolon = path.indexOf(u';', end);
            at = semicolon < 0 ? path.size() : semicolon;
            continue;
        }
        result += path.mid(at, end - at);
        at = end;
    }
    return result;
}

// An address with the parameters that `named` holds for taken out; anything else as it is.
QString cleanedAddress(const QString &word, const SpaceImport::ParameterName &named)
{
    const qsizetype fragmentSign = word.indexOf(u'#');
    qsizetype querySign = word.indexOf(u'?');
    if (fragmentSign >= 0 && querySign > fragmentSign) {
        querySign = -1;
    }
    const qsizetype baseEnd = querySign >= 0 ? querySign : fragmentSign >= 0 ? fragmentSign : word.size();
    QString result = withoutPathParameters(word.left(baseEnd), named);
    if (querySign >= 0) {
        const qsizetype queryEnd = fragmentSign >= 0 ? fragmentSign : word.size();
        const QString query = word.mid(querySign + 1, queryEnd - querySign - 1);
        const qsizetype scheme = word.indexOf(QLatin1String("://"));
        const qsizetype pathStart = scheme < 0 ? 0 : word.indexOf(u'/', scheme + 3);
        const QStringView path = pathStart < 0 || pathStart > querySign
            ? QStringView()
            : QStringView(word).mid(pathStart, querySign - pathStart);
        const QString kept = withoutParameters(query, u'&', answerOfPath(path), named);
        if (!kept.isEmpty() || query.isEmpty()) {
            result += u'?' + kept;
        }
    }
    if (fragmentSign >= 0) {
        // A web app's router keeps its own address in the fragment, with a query of its own
        // ("#/callback?code=…").
        const QString fragment = word.mid(fragmentSign + 1);
        const qsizetype routeQuery = fragment.indexOf(u'?');
        const QString route = routeQuery >= 0 ? fragment.left(routeQuery) : QString();
        const QString parameters = routeQuery >= 0 ? fragment.mid(routeQuery + 1) : fragment;
        // A fragment of parameters alone may be an answer (a sign-in's "response_mode=fragment").
        using Answer = SpaceImport::AddressParameter::Answer;
        const QString kept = withoutParameters(parameters, u'&',
                                               routeQuery < 0 ? Answer::maybe : answerOfPath(route), named);
        if (routeQuery >= 0) {
            result += u'#' + route + (kept.isEmpty() && !parameters.isEmpty() ? QString() : u'?' + kept);
        } else if (!kept.isEmpty() || fragment.isEmpty()) {
            result += u'#' + kept;
        }
    }
    return result;
}


// An address cleaned as cleanedAddress cleans it, with the prose after it (a closing bracket, a
// full stop) kept. Only punctuation counts as prose: a reader that takes the whole word as the
// address must find nothing more in it.
QString cleanedAddressInProse(const QString &word, const SpaceImport::ParameterName &named)
{
    const QString whole = cleanedAddress(word, named);
    if (whole == word || !word.contains(QLatin1String("://"))) {
        return whole;
    }
    const qsizetype end = SpaceImport::addressEndInProse(word);
    const QStringView prose = QStringView(word).mid(end);
    if (std::any_of(prose.cbegin(), prose.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
        return whole;
    }
    return cleanedAddress(word.left(end), named) + prose;
}

bool isSchemeCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+'
        || c == u'.' || c == u'-';
}

// Where each address written into the word begins, after the first: at every "scheme://" that
// follows something other than a scheme's characters ("…?x=1,https://…").
QList<qsizetype> addressStarts(const QString &word)
{
    QList<qsizetype> starts;
    for (qsizetype at = word.indexOf(QLatin1String("://")); at >= 0;
         at = word.indexOf(QLatin1String("://"), at + 3)) {
        qsizetype start = at;
        while (start > 0 && isSchemeCharacter(word.at(start - 1))) {
            --start;
        }
        if (start > 0 && start < at && word.at(start).isLetter()) {
            starts.append(start);
        }
    }
    return starts;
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
    const QString bare = withoutNul(key);
    for (const QLatin1StringView part :
         { "token"_L1, "secret"_L1, "password"_L1, "passwd"_L1, "apikey"_L1 }) {
        if (bare.contains(part, Qt::CaseInsensitive)) {
            return bare;
        }
    }
    // "key" as a word of its own: "api_key", "apiKey", "private-key", "KEYS", but not "keyboard"
    // or "monkey".
    const auto endsWord = [&bare](qsizetype end) { return end == bare.size() || startsWord(bare, end); };
    for (qsizetype at = bare.indexOf("key"_L1, 0, Qt::CaseInsensitive); at >= 0;
         at = bare.indexOf("key"_L1, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + 3;
        const bool plural = end < bare.size() && bare.at(end).toLower() == u's' && endsWord(end + 1);
        if (startsWord(bare, at) && (endsWord(end) || plural)) {
            return bare;
        }
    }
    return std::nullopt;
}

qsizetype addressEndInProse(QStringView text)
{
    qsizetype end = 0;
    int open = 0;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c == u'(') {
            ++open;
        } else if (c == u')' && --open < 0) {
            break;
        }
    }
    while (end > 0 && QStringView(u".,;:!?'").contains(text.at(end - 1))) {
        --end;
    }
    return end;
}

QString withoutAddressParameters(const QString &value, const ParameterName &named)
{
    QString result;
    result.reserve(value.size());
    qsizetype at = 0;
    while (at < value.size()) {
        if (value.at(at).isSpace()) {
            result += value.at(at++);
            continue;
        }
        qsizetype end = at;
        while (end < value.size() && !value.at(end).isSpace()) {
            ++end;
        }
        const QString word = value.mid(at, end - at);
        qsizetype from = 0;
        QList<qsizetype> starts = addressStarts(word);
        starts.append(word.size());
        for (const qsizetype start : std::as_const(starts)) {
            result += cleanedAddressInProse(word.mid(from, start - from), named);
            from = start;
        }
        at = end;
    }
    return result;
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
        const QString value = withoutAddressParameters(cleanText(it.value()),
                                                       [](const SpaceImport::AddressParameter &parameter) {
                                                           return credentialKey(parameter.name).has_value();
                                                       });
        if (reachesFiles(value)) {
            continue;
        }
        // Each of the outside rule's checks looks at one entry alone, so it is asked entry by
        // entry, on the key as it will be kept.
        const QString key = cleanText(it.key());
        if (!ReceivedWidget::options({ { key, value } }, ReceivedWidget::Origin::outside).contains(key)) {
            continue;
        }
        // An option no save could keep ("minutes" that is no number) would make applying fail
        // after the Space's pictures were stored.
        if (!DockConfiguration::optionPassesValidation(key, value)) {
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
