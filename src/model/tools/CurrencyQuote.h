#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One exchange rate as the rate service answered it: units of `quote` per unit of `base`.
struct CurrencyQuote
{
    // Upper-case ISO 4217 codes.
    QString base;
    QString quote;
    // Finite and above zero.
    double rate = 1;
    // The service's date of the rate as received, or "same currency" for a pair of one code.
    QString date;

    bool operator==(const CurrencyQuote &) const = default;

    // The currencies the converter offers, in its order.
    static const QStringList &codes();

    // The rate of a pair of one currency, made without asking anyone.
    static CurrencyQuote same(const QString &code);

    // The quote in a decoded answer for the pair asked for; throws DomainError "The rate provider
    // did not return the requested currency pair." when its rate, date or codes do not fit.
    static CurrencyQuote decode(const QJsonObject &answer, const QString &base, const QString &quote);

    // The path of the service's rate of a pair: "/v2/rate/usd/eur".
    static QString ratePath(const QString &base, const QString &quote);

    // The amount a user typed, read the way the C locale reads numbers and only when the whole
    // text is one finite number.
    static std::optional<double> amount(const QString &text);

    // An amount of money in the currency with the ISO 4217 code, written the way the locale
    // ("en_US", "de_DE") writes money. Empty when it cannot be written.
    static QString formatMoney(double amount, const QString &code, const QString &locale);
};
