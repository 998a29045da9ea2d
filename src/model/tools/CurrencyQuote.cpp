/*
 * Builds, checks and writes the figures of a currency conversion. ratePath() gives the path to
 * ask, decode() turns the JSON answer into a quote or throws, and same() needs no answer at all.
 * amount() reads typed text and formatMoney() writes money through ICU; these two report bad input
 * by an empty result instead of throwing.
 */
#include "model/tools/CurrencyQuote.h"

#include "model/common/DomainError.h"
#include "model/common/IcuLocale.h"
#include "model/common/LocaleFreeNumber.h"

#include <cmath>
#include <memory>
#include <unicode/unum.h>

namespace {

DomainError wrongPair()
{
    return DomainError::invalid(
        QStringLiteral("The rate provider did not return the requested currency pair."));
}

QString requiredText(const QJsonObject &answer, const QString &key)
{
    const QJsonValue value = answer.value(key);
    // A missing key yields an undefined value, which is no string and so is refused the same way.
    if (!value.isString()) {
        throw wrongPair();
    }
    return value.toString();
}

} // namespace

const QStringList &CurrencyQuote::codes()
{
    static const QStringList list
        = QStringLiteral("USD EUR GBP JPY CAD AUD CHF CNY INR MXN BRL NZD KRW SEK NOK DKK SGD HKD ZAR")
              .split(u' ');
    return list;
}

CurrencyQuote CurrencyQuote::same(const QString &code)
{
    return CurrencyQuote { code, code, 1, QStringLiteral("same currency") };
}

CurrencyQuote CurrencyQuote::decode(const QJsonObject &answer, const QString &base, const QString &quote)
{
    const QJsonValue rate = answer.value(QStringLiteral("rate"));
    // A rate sent as a JSON string is refused, not converted.
    if (!rate.isDouble() || !std::isfinite(rate.toDouble()) || rate.toDouble() <= 0) {
        throw wrongPair();
    }
    const QString date = requiredText(answer, QStringLiteral("date"));
    if (date.isEmpty()) {
        throw wrongPair();
    }
    // Case is ignored but order is not: an answer for EUR/USD to a question for USD/EUR would
    // carry the inverse rate.
    if (requiredText(answer, QStringLiteral("base")).toUpper() != base.toUpper()
        || requiredText(answer, QStringLiteral("quote")).toUpper() != quote.toUpper()) {
        throw wrongPair();
    }
    return CurrencyQuote { base.toUpper(), quote.toUpper(), rate.toDouble(), date };
}

QString CurrencyQuote::ratePath(const QString &base, const QString &quote)
{
    return QStringLiteral("/v2/rate/") + base.toLower() + u'/' + quote.toLower();
}

std::optional<double> CurrencyQuote::amount(const QString &text)
{
    const std::optional<double> value = parseLocaleFreeNumber(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

QString CurrencyQuote::formatMoney(double amount, const QString &code, const QString &locale)
{
    if (!std::isfinite(amount) || code.size() != 3) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    // The smart pointer closes the formatter on every return below.
    const std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
        unum_open(UNUM_CURRENCY, nullptr, 0, locale.toUtf8().constData(), nullptr, &status), &unum_close);
    if (U_FAILURE(status)) {
        return {};
    }
    // The fixed length of 3 relies on the size check at the top.
    unum_setTextAttribute(format.get(), UNUM_CURRENCY_CODE, reinterpret_cast<const UChar *>(code.utf16()), 3,
                          &status);
    if (U_FAILURE(status)) {
        return {};
    }
    return icuFormatted(format.get(), amount);
}
