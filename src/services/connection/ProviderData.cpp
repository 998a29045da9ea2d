/*
 * Shared helpers for provider readers: they build request addresses, check JSON answers and turn
 * values into numbers, dates and display text. Requests start at url(), which insists on HTTPS and
 * encodes its items through query(); withPath() adds path pieces. Answers pass through object() or
 * listPage() for their shape, then number() or count() for single figures, and the two net
 * functions sum whole lists on top of number(). Bad provider data mostly ends in a DomainError
 * with a message fit for display, while date() returns nothing and identifier() returns false. The
 * functions keep no state between calls beyond constant tables and patterns.
 */
#include "services/connection/ProviderData.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/common/UserLocale.h"
#include "services/connection/JSONMetric.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace ProviderData {

namespace {

// Unreserved characters stay; so do the separators harmless inside a value (lists, times,
// paths). "&", "=", "+" and everything else are encoded, so a value can never add an item.
const QByteArray keptInQuery = QByteArrayLiteral("-._~,:/@");

QString encodedQueryPart(const QString &text)
{
    // Encodes the UTF-8 bytes, so the result is plain ASCII and fromLatin1 loses nothing. For
    // example, "a&b=c d" becomes "a%26b%3Dc%20d".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keptInQuery));
}

DomainError invalidBase()
{
    return DomainError::invalid(QStringLiteral("Enter a valid HTTPS service address."));
}

DomainError invalidAddress()
{
    return DomainError::invalid(QStringLiteral("The service address is invalid."));
}

// The reporting categories that stripeNet() adds up; a transaction in another category is left out
// of the sum.
const QSet<QString> &stripeCategories()
{
    static const QSet<QString> categories { QStringLiteral("charge"),
                                            QStringLiteral("refund"),
                                            QStringLiteral("refund_failure"),
                                            QStringLiteral("partial_capture_reversal"),
                                            QStringLiteral("dispute"),
                                            QStringLiteral("dispute_reversal"),
                                            QStringLiteral("fee") };
    return categories;
}

// The event types that ledgerNet() counts; other types are skipped before their direction or
// amount is looked at.
const QSet<QString> &ledgerEvents()
{
    static const QSet<QString> events {
        QStringLiteral("payment"),          QStringLiteral("refund"),
        QStringLiteral("refund_reversal"),  QStringLiteral("dispute"),
        QStringLiteral("dispute_reversal"), QStringLiteral("payment_fees"),
        QStringLiteral("refund_fees"),      QStringLiteral("refund_fees_reversal"),
        QStringLiteral("dispute_fees")
    };
    return events;
}

std::optional<QDateTime> readStamp(const QString &text, bool withFraction)
{
    // Both patterns must match the whole text. The fraction adds a group, so the zone is group 8
    // here and group 7 in the pattern without it.
    static const QRegularExpression withMs(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2}))")));
    static const QRegularExpression withoutMs(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2}))")));
    const QRegularExpressionMatch match = (withFraction ? withMs : withoutMs).match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int milliseconds = 0;
    if (withFraction) {
        // Milliseconds are kept; further digits are dropped.
        const QString fraction = match.captured(7) + QStringLiteral("00");
        milliseconds = fraction.left(3).toInt();
    }
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     milliseconds);
    // The patterns check digits only, so a date such as 2024-02-30 or an hour of 25 is caught
    // here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QString zone = match.captured(withFraction ? 8 : 7);
    int offset = 0;
    if (zone != u'Z') {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        // The offset is in seconds east of UTC: "+05:30" gives (5 * 60 + 30) * 60 = 19800, and
        // "-05:30" gives -19800.
        offset = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

} // namespace

QUrl url(const QString &base, const QMap<QString, QString> &query)
{
    QUrl address(base, QUrl::StrictMode);
    if (!address.isValid()) {
        throw invalidBase();
    }
    // QUrl lower-cases the scheme; the address must say "https" itself.
    const bool https = base.startsWith(QLatin1String("https:")) && address.scheme() == QLatin1String("https");
    // A user name or password inside the address is refused, as is an address without a host.
    if (!https || address.host().isEmpty() || !address.userName().isEmpty()
        || !address.password().isEmpty()) {
        throw invalidBase();
    }
    // QMap keeps its keys sorted by code point.
    QList<QPair<QString, QString>> items;
    for (auto item = query.cbegin(); item != query.cend(); ++item) {
        items.append({ item.key(), item.value() });
    }
    // This replaces whatever query the base had; with no items, the null string removes it
    // altogether. The function is qualified because the parameter of the same name hides it.
    address.setQuery(items.isEmpty() ? QString() : ProviderData::query(items), QUrl::StrictMode);
    if (!address.isValid()) {
        throw invalidAddress();
    }
    return address;
}

QString query(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[name, value] : items) {
        // Name and value are encoded before "=" and "&" are added, so these separators stay
        // literal. Items keep the order given, and repeated names are kept.
        parts.append(encodedQueryPart(name) + u'=' + encodedQueryPart(value));
    }
    return parts.join(u'&');
}

QUrl withPath(const QUrl &base, const QStringList &pieces)
{
    QString path = base.path(QUrl::FullyEncoded);
    for (const QString &piece : pieces) {
        // Percent-encoding leaves dots alone, so "." and ".." would still act as path steps and
        // lead away from the base path. An empty piece would leave a doubled or trailing slash.
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String("..")) {
            throw invalidAddress();
        }
        if (!path.endsWith(u'/')) {
            path += u'/';
        }
        // A slash inside a piece is encoded too, so each piece stays one segment: "/v1" with "a/b"
        // gives "/v1/a%2Fb".
        path += QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    QUrl address = base;
    address.setPath(path, QUrl::StrictMode);
    if (!address.isValid()) {
        throw invalidAddress();
    }
    return address;
}

std::optional<QDateTime> date(const QString &text)
{
    QString stamp = text;
    // Accepts database-style stamps: "2024-05-01 12:30:00+00" becomes "2024-05-01T12:30:00+00" and
    // then gains ":00" for the zone minutes. A bare date also ends like a short zone, but the
    // result matches neither pattern, so nothing is returned.
    stamp.replace(u' ', u'T');
    static const QRegularExpression hoursOnly(QStringLiteral("[+-][0-9]{2}\\z"));
    if (hoursOnly.match(stamp).hasMatch()) {
        stamp += QLatin1String(":00");
    }
    if (auto read = readStamp(stamp, true)) {
        return read;
    }
    return readStamp(stamp, false);
}

double number(const QJsonValue &value, const QString &path)
{
    const QJsonValue found = JSONMetric::node(value, path);
    // Refused with its own message, before the numeric cases, so that true is never taken for 1.
    if (found.isBool()) {
        throw DomainError::invalid(QStringLiteral("A boolean cannot be used as a metric count."));
    }
    std::optional<double> read;
    if (found.isDouble()) {
        read = found.toDouble();
    } else if (found.isString()) {
        read = parseLocaleFreeNumber(found.toString());
    }
    // Covers a missing node, a type other than number or text, text that does not parse, and
    // infinite or NaN results.
    if (!read || !std::isfinite(*read)) {
        throw DomainError::invalid(QStringLiteral("The provider did not return a numeric ") + path
                                   + QStringLiteral(" value."));
    }
    return *read;
}

QString count(const QJsonValue &value, const QString &path)
{
    const double read = number(value, path);
    // 2^63 is the first double past the 64-bit range, so the cast below is always defined.
    constexpr double beyond = 9'223'372'036'854'775'808.0;
    // Only whole numbers from zero up pass: 12 is accepted, while 12.5 and -1 throw.
    if (read < 0 || read >= beyond || read != std::round(read)) {
        throw DomainError::invalid(QStringLiteral("The provider returned an invalid count."));
    }
    return UserLocale::of(UserLocale::Category::numeric).toString(static_cast<qint64>(read));
}

QJsonObject object(const QJsonValue &value)
{
    if (!value.isObject()) {
        throw DomainError::invalid(QStringLiteral("The provider returned an unexpected response."));
    }
    const QJsonObject answer = value.toObject();
    const QJsonValue errors = answer.value(QLatin1String("errors"));
    // An empty "errors" list does not count as a failure, nor does one holding anything but
    // objects; the answer is then returned as it came.
    if (errors.isArray()) {
        const QJsonArray list = errors.toArray();
        const bool allObjects
            = std::all_of(list.begin(), list.end(), [](const QJsonValue &error) { return error.isObject(); });
        if (!list.isEmpty() && allObjects) {
            throw DomainError::invalid(QStringLiteral("The provider could not complete this query. Check the "
                                                      "credential\u2019s permissions and account plan."));
        }
    }
    return answer;
}

bool identifier(const QString &text)
{
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+")));
    // The pattern alone would accept "." and "..", which mean path steps in an address, so they
    // are excluded by name. Accepted lengths are 1 to 199.
    if (text.isEmpty() || text.size() > 199 || text == QLatin1String(".") || text == QLatin1String("..")) {
        return false;
    }
    return allowed.match(text).hasMatch();
}

// The zone decides the calendar day: 23:30 UTC on 1 May is "2024-05-02" in a zone two hours ahead.
QString day(const QDateTime &instant, const QTimeZone &zone)
{
    // QDate writes its format in ASCII digits whatever the locale.
    return instant.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Sums the signed "net" values of one currency, without converting units. A charge of 970 and a
// refund of -500 give 470; an empty list gives 0.
double stripeNet(const QJsonArray &transactions, const QString &currency)
{
    const QString wanted = currency.toLower();
    double sum = 0;
    QSet<QString> seen;
    for (const QJsonValue &entry : transactions) {
        const QJsonObject transaction = entry.toObject();
        const QJsonValue id = transaction.value(QLatin1String("id"));
        const QJsonValue code = transaction.value(QLatin1String("currency"));
        const QJsonValue category = transaction.value(QLatin1String("reporting_category"));
        // Checked before any filtering, so an incomplete entry fails the whole sum even if its
        // currency or category would have been skipped. An entry that is not an object turns into
        // an empty one and fails here too.
        if (transaction.isEmpty() || !id.isString() || !code.isString() || !category.isString()) {
            throw DomainError::invalid(QStringLiteral("Stripe returned an incomplete balance transaction."));
        }
        // The same transaction can be in the list twice, as when pages overlap; only its first
        // appearance counts.
        if (seen.contains(id.toString())) {
            continue;
        }
        seen.insert(id.toString());
        if (code.toString().toLower() != wanted || !stripeCategories().contains(category.toString())) {
            continue;
        }
        sum += number(transaction, QStringLiteral("net"));
    }
    return sum;
}

// Sums one currency's entries, taking the sign from "is_credit" and not from the amount: a credit
// of 1000 and a debit of 30 give 970. Unlike stripeNet(), it skips entries without a currency and
// does not look for duplicates.
double ledgerNet(const QJsonArray &entries, const QString &currency)
{
    const QString wanted = currency.toUpper();
    double sum = 0;
    for (const QJsonValue &item : entries) {
        const QJsonObject entry = item.toObject();
        const QJsonValue code = entry.value(QLatin1String("currency"));
        if (!code.isString() || code.toString().toUpper() != wanted) {
            continue;
        }
        if (!ledgerEvents().contains(entry.value(QLatin1String("event_type")).toString())) {
            continue;
        }
        const QJsonValue credit = entry.value(QLatin1String("is_credit"));
        if (!credit.isBool()) {
            throw DomainError::invalid(QStringLiteral("Ledger direction is missing."));
        }
        const double amount = number(entry, QStringLiteral("amount"));
        // A negative amount would turn the direction round a second time, so a debit would raise
        // the sum.
        if (amount < 0) {
            throw DomainError::invalid(QStringLiteral("The ledger returned an invalid amount."));
        }
        sum += credit.toBool() ? amount : -amount;
    }
    return sum;
}

QString trimmedBlanks(const QString &text)
{
    // Separator_Space includes the no-break space. Line breaks are not blanks here and stay.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    // Stops at begin, so text made only of blanks gives an empty string.
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString capitalised(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i).isSpace()) {
            // Only white space starts a new word: "NEW york-city" becomes "New York-city". A
            // leading digit uses up the word start, so "7UP" becomes "7up".
            wordStart = true;
        } else if (wordStart) {
            result[i] = result.at(i).toUpper();
            wordStart = false;
        }
    }
    return result;
}

QString currency(double amount, const QString &code)
{
    const QString upper = code.toUpper();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(
        icu::Locale(UserLocale::icuId(UserLocale::Category::monetary).constData()), status));
    // ICU reads exactly three characters as the currency code, so the length is checked before the
    // buffer is handed over.
    if (U_SUCCESS(status) && format && upper.size() == 3) {
        // The currency's own fraction digits (none for yen, three for dinar) come with it.
        format->setCurrency(reinterpret_cast<const char16_t *>(upper.utf16()), status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString text;
            format->format(amount, text);
            return QString(reinterpret_cast<const QChar *>(std::as_const(text).getBuffer()), text.length());
        }
    }
    // Used when ICU cannot format or the code is not three characters long: the code, a space and
    // the amount with two decimals.
    return upper + u' ' + UserLocale::of(UserLocale::Category::monetary).toString(amount, 'f', 2);
}

ListPage listPage(const QJsonValue &answer, const QString &invalid)
{
    // Runs first, so an error list from the provider gives object()'s message and not the
    // caller's.
    const QJsonObject page = object(answer);
    const QJsonValue data = page.value(QLatin1String("data"));
    const QJsonValue more = page.value(QLatin1String("has_more"));
    const QJsonArray items = data.toArray();
    // isArray() is needed because toArray() makes an empty list of anything else, which would pass
    // as a page without items. A real empty array is a valid page.
    const bool objects = data.isArray()
        && std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isObject(); });
    if (!objects || !more.isBool()) {
        throw DomainError::invalid(invalid);
    }
    return { items, more.toBool() };
}

} // namespace ProviderData
