#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <optional>

// What every service reader does between a service's raw answer and what a widget shows:
// request addresses, time stamps, numbers and counts, the answer's shape, identifiers, calendar
// days, money ledgers and currency texts. Failures throw DomainError with the sentence the
// widget shows. Pure; any thread.
namespace ProviderData {

// The base address with the given query in place of its whole query: items sorted by name, names
// and values percent-encoded ("&", "=" and "+" too). An empty query removes the base's query.
// Throws "Enter a valid HTTPS service address." for a base that is not HTTPS, has no host or
// carries a user name or password.
QUrl url(const QString &base, const QMap<QString, QString> &query);

// Query items in the given order, each name and value percent-encoded as in url().
QString query(const QList<QPair<QString, QString>> &items);

// The base address with the path pieces appended, each percent-encoded on its own, so that a
// piece taken from an option or an answer can never reach another path. A piece that is empty,
// "." or ".." throws "The service address is invalid.".
QUrl withPath(const QUrl &base, const QStringList &pieces);

// A service's time stamp: RFC 3339 with or without fractional seconds, a space for the "T" and
// an hours-only zone ("+02") accepted. Absent when it does not read.
std::optional<QDateTime> date(const QString &text);

// The number at the path: a JSON number, or a text that reads whole as a C-locale number; finite.
double number(const QJsonValue &value, const QString &path);

// The whole, non-negative count at the path in the user's locale, grouped, without decimals.
QString count(const QJsonValue &value, const QString &path);

// The answer as an object; a non-empty "errors" array of objects is the service refusing the
// query even with a success status.
QJsonObject object(const QJsonValue &value);

// One page of a list as Stripe and Resend answer it: {"data": [objects], "has_more": bool}.
struct ListPage
{
    QJsonArray items;
    bool more = false;
};
// The page in `answer`; throws `invalid` as the validation error when it is no such page.
ListPage listPage(const QJsonValue &answer, const QString &invalid);

// Letters, digits, "_", "." and "-" only, 1 to 199 characters, and not "." or "..", which
// would name another path when it is put into an address.
bool identifier(const QString &text);

// The calendar day of the instant in the zone as "yyyy-MM-dd", whatever the user's settings.
QString day(const QDateTime &instant, const QTimeZone &zone);

// The net of Stripe balance transactions in one currency, in the currency's minor units.
double stripeNet(const QJsonArray &transactions, const QString &currency);

// The net of a payment ledger in one currency: credits less debits of the counted event types.
double ledgerNet(const QJsonArray &entries, const QString &currency);

// The text without spaces of any kind and tabs at either end; line breaks stay, so a text of
// only a line break is not empty.
QString trimmedBlanks(const QString &text);

// Each word with its first letter in capitals and the rest in small letters; words part at
// white space only ("payment_failed" stays one word).
QString capitalised(const QString &text);

// The amount as a currency text of the ISO 4217 code in the user's locale (symbol, grouping and
// fraction digits as the locale writes that currency).
QString currency(double amount, const QString &code);

} // namespace ProviderData
