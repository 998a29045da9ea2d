#include "model/spaces/SecretShapes.h"

#include "model/common/StrictBase64.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What GitHub's, GitLab's and the other services' scanners look for, each neither preceded nor
// followed by a letter or digit of the same token.
const QRegularExpression &tokens()
{
    static const QRegularExpression expression(
        uR"((?<![A-Za-z0-9_\-])(?:)"
        // GitHub
        uR"(gh[pousr]_[A-Za-z0-9]{36}|github_pat_[A-Za-z0-9_]{22,})"
        // Slack
        uR"(|xox[abposr]-[A-Za-z0-9\-]{10,}|xapp-[0-9]-[A-Za-z0-9\-]{10,})"
        // OpenAI, Anthropic and other "sk-" keys; Stripe
        uR"(|sk-[A-Za-z0-9_\-]{20,}|[sr]k_(?:live|test)_[A-Za-z0-9]{16,}|whsec_[A-Za-z0-9+/=]{16,})"
        // AWS access key ids
        uR"(|(?:AKIA|ASIA|ABIA|ACCA|AGPA|AIDA|AIPA|ANPA|ANVA|AROA|APKA|ASCA)[A-Z0-9]{16})"
        // GitLab
        uR"(|gl(?:pat|dt|rt|ptt|cbt|soat|ft|imt|agent|oas)-[A-Za-z0-9_\-]{20,}|GR1348941[A-Za-z0-9_\-]{20,})"
        // Google
        uR"(|AIza[0-9A-Za-z_\-]{35}|ya29\.[0-9A-Za-z_\-]{20,})"
        // npm, PyPI, Hugging Face, SendGrid, Shopify
        uR"(|npm_[A-Za-z0-9]{36}|pypi-AgE[A-Za-z0-9_\-]{50,}|hf_[A-Za-z0-9]{30,})"
        uR"(|SG\.[A-Za-z0-9_\-]{16,}\.[A-Za-z0-9_\-]{16,}|shp(?:at|ca|pa|ss)_[a-fA-F0-9]{32})"
        // Linear, Supabase, DigitalOcean, Notion, Databricks, Grafana, Postman, Mapbox, Dub
        uR"(|lin_(?:api|oauth)_[A-Za-z0-9]{32,}|sbp_[a-f0-9]{40}|do[por]_v1_[a-f0-9]{64})"
        uR"(|(?:secret_|ntn_)[A-Za-z0-9]{40,}|dapi[a-f0-9]{32}|gl(?:sa|c)_[A-Za-z0-9_+/=]{32,})"
        uR"(|PMAK-[a-f0-9]{24}-[a-f0-9]{34}|sk\.eyJ[A-Za-z0-9_\-]{20,}|dub_[A-Za-z0-9]{24,})"
        // Telegram bots (in their API's paths after "bot"), Twilio API keys, age keys
        uR"(|(?:bot)?[0-9]{5,16}:A[A-Za-z0-9_\-]{34}|SK[0-9a-fA-F]{32}|AGE-SECRET-KEY-1[0-9A-Z]{58})"
        // A JSON Web Token: a header that is a JSON object, a payload and a signature
        uR"(|eyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]*)"
        uR"()(?![A-Za-z0-9]))"_s);
    return expression;
}

// "user:password" in standard Base64, as HTTP's basic authorization carries it.
bool isBasicCredentials(QStringView word)
{
    if (word.size() < 8 || word.size() % 4 != 0) {
        return false;
    }
    const std::optional<QByteArray> bytes = StrictBase64::decode(word.toLatin1());
    if (!bytes) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*bytes);
    if (utf8.hasError()) {
        return false;
    }
    const qsizetype colon = text.indexOf(u':');
    return colon > 0 && colon < text.size() - 1
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

// A segment of letters, digits, "_" and "-", with letters and digits both, at least `shortest`
// long.
bool looksRandom(QStringView segment, qsizetype shortest)
{
    if (segment.size() < shortest) {
        return false;
    }
    bool letter = false;
    bool digit = false;
    for (const QChar c : segment) {
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            letter = true;
        } else if (c != u'_' && c != u'-') {
            return false;
        }
    }
    return letter && digit;
}

} // namespace

namespace SecretShapes {

QList<Span> tokensIn(QStringView word)
{
    // Quotes and brackets around a word are the text's, not the credentials'.
    static const QString around = u"\"'()[]{}<>,;"_s;
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && around.contains(word.at(start))) {
        ++start;
    }
    while (end > start && around.contains(word.at(end - 1))) {
        --end;
    }
    if (isBasicCredentials(word.mid(start, end - start))) {
        return { { start, end - start } };
    }
    QList<Span> found;
    for (QRegularExpressionMatchIterator it = tokens().globalMatch(word); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.append({ match.capturedStart(), match.capturedLength() });
    }
    return found;
}

bool isWebhook(QStringView address)
{
    const qsizetype scheme = address.indexOf(u"://");
    if (scheme < 0) {
        return false;
    }
    const QStringView rest = address.mid(scheme + 3);
    qsizetype hostEnd = 0;
    while (hostEnd < rest.size() && !QStringView(u"/?#").contains(rest.at(hostEnd))) {
        ++hostEnd;
    }
    qsizetype pathEnd = hostEnd;
    while (pathEnd < rest.size() && rest.at(pathEnd) != u'?' && rest.at(pathEnd) != u'#') {
        ++pathEnd;
    }
    // A host that serves hooks alone takes shorter secrets (Zapier's are seven characters).
    const bool hooksHost = rest.left(hostEnd).contains(u"hook", Qt::CaseInsensitive);
    bool afterHooks = hooksHost;
    static const QStringList hookSegments { u"services"_s, u"hooks"_s, u"hook"_s, u"webhook"_s, u"webhooks"_s };
    for (const QStringView segment : rest.mid(hostEnd, pathEnd - hostEnd).split(u'/')) {
        if (afterHooks && looksRandom(segment, hooksHost ? 6 : 16)) {
            return true;
        }
        afterHooks = afterHooks || hookSegments.contains(segment.toString().toLower());
    }
    return false;
}

bool holdsPrivateKey(QStringView text)
{
    static const QRegularExpression armour(u"-----BEGIN[A-Z0-9 ]*PRIVATE KEY( BLOCK)?-----"_s);
    return armour.match(text).hasMatch();
}

} // namespace SecretShapes
