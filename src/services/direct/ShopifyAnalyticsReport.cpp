/*
 * Checks a Shopify Analytics answer and turns it into exact decimal texts for display and doubles
 * for the chart. Decoding reads two tables from the same answer: one row of period totals, then
 * one row per day, matched against the dates of the period that was asked for. Each amount passes
 * through the same text check before it is stored, and the first irregularity throws, so no
 * half-filled report is returned. Formatting as currency is a separate step that expects a text
 * which has passed that check.
 */
#include "services/direct/ShopifyAnalyticsReport.h"

#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

namespace {

// A longer table is refused whole and not cut, so a period with more days than this could not be
// read.
constexpr qsizetype reportRowCap = 100;

DomainError reportError(const QString &sentence)
{
    return DomainError::invalid(sentence);
}

// Used for the chart only. The C locale makes the point the decimal separator whatever the user's
// locale is; the text has already passed decimal(), so it is known to be a number.
double reportDouble(const QString &decimal)
{
    return QLocale::c().toDouble(decimal);
}

// The amount's plain text, as the number it is: no plus sign, no leading or trailing zeros, and
// no sign on zero ("+012.50" reads 12.5, "-0.00" reads 0).
QString plainDecimal(const QString &decimal)
{
    QStringView digits(decimal);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+')) {
        digits = digits.mid(1);
    }
    const qsizetype point = digits.indexOf(u'.');
    QStringView whole = point < 0 ? digits : digits.first(point);
    QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    // One digit is kept even if it is a zero, so "0.50" becomes "0.5" and not ".5".
    while (whole.size() > 1 && whole.front() == u'0') {
        whole = whole.mid(1);
    }
    while (!fraction.isEmpty() && fraction.back() == u'0') {
        fraction.chop(1);
    }
    QString text = whole.toString();
    if (!fraction.isEmpty()) {
        text += u'.' + fraction.toString();
    }
    // With the extra zeros gone, every form of zero has become exactly "0", so one comparison is
    // enough to drop its sign; "-007.0" still gives "-7".
    const bool zero = text == QLatin1String("0");
    return negative && !zero ? u'-' + text : text;
}

} // namespace

// The order of the checks picks the sentence: a report that is absent or null points to access
// rights, listed parse errors to the query, and a wrong shape to an incomplete report. An empty
// list of rows passes, so the caller has to check how many it needs.
QJsonArray ShopifyAnalyticsReport::table(const QJsonObject &answer, const QString &name,
                                         const QSet<QString> &columns)
{
    const QJsonValue report = answer.value(QLatin1String("data")).toObject().value(name);
    if (!answer.value(QLatin1String("data")).isObject() || !report.isObject()
        || !report.toObject().value(QLatin1String("parseErrors")).isArray()) {
        throw reportError(
            QStringLiteral("Shopify Analytics did not return the ") + name
            + QStringLiteral(" report. Check read_reports and protected customer data access."));
    }
    if (!report.toObject().value(QLatin1String("parseErrors")).toArray().isEmpty()) {
        throw reportError(QStringLiteral("Shopify Analytics could not parse the ") + name
                          + QStringLiteral(" report. Verify this store supports the current reporting API."));
    }
    const DomainError incomplete = reportError(QStringLiteral("Shopify Analytics returned an incomplete ")
                                               + name + QStringLiteral(" report."));
    const QJsonValue tableData = report.toObject().value(QLatin1String("tableData"));
    const QJsonValue columnList = tableData.toObject().value(QLatin1String("columns"));
    if (!tableData.isObject() || !columnList.isArray()) {
        throw incomplete;
    }
    QSet<QString> names;
    for (const QJsonValue &column : columnList.toArray()) {
        if (!column.isObject()) {
            throw incomplete;
        }
        const QJsonValue columnName = column.toObject().value(QLatin1String("name"));
        if (columnName.isString()) {
            names.insert(columnName.toString());
        }
    }
    // Extra columns are allowed; only a required one that is absent fails.
    if (!names.contains(columns)) {
        throw incomplete;
    }
    const QJsonValue rows = tableData.toObject().value(QLatin1String("rows"));
    if (!rows.isArray() || rows.toArray().size() > reportRowCap) {
        throw incomplete;
    }
    // Checking each row here lets decode call toObject() on it without testing again.
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject()) {
            throw incomplete;
        }
    }
    return rows.toArray();
}

// Takes a JSON text or number and returns the text unrounded, with its sign and zeros. A missing
// cell, null or any other type is "unavailable"; a text such as "1e5", ".5" or "1,000" is
// "invalid".
QString ShopifyAnalyticsReport::decimal(const std::optional<QJsonValue> &value)
{
    QString text;
    if (value && value->isString()) {
        text = value->toString();
    } else if (value && value->isDouble()) {
        text = JSONMetric::numberText(*value);
    } else {
        throw reportError(QStringLiteral("Shopify Analytics returned an unavailable amount."));
    }
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+(?:\\.[0-9]+)?")));
    bool parsed = false;
    // The length is tested first, so an overlong text is not parsed at all. The double serves only
    // for the range test, which refuses 1e18 and above in either direction, and is then dropped.
    const double number = text.size() <= 39 ? QLocale::c().toDouble(text, &parsed) : 0;
    if (text.size() > 39 || !form.match(text).hasMatch() || !parsed || std::isnan(number)
        || !(std::fabs(number) < 1e18)) {
        throw reportError(QStringLiteral("Shopify Analytics returned an invalid amount."));
    }
    return text;
}

QString ShopifyAnalyticsReport::money(const QString &decimal, const QString &currency)
{
    const QString upper = currency.toUpper();
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{3}")));
    if (code.match(upper).hasMatch()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(
            icu::Locale(UserLocale::icuId(UserLocale::Category::monetary).constData()), status));
        if (U_SUCCESS(status) && format) {
            // ICU calls do nothing once the status holds a failure, so the checks below also catch
            // an error from this one and lead to the plain text at the end.
            format->setCurrency(reinterpret_cast<const char16_t *>(upper.utf16()), status);
            // The decimal goes to the formatter as its text, so no amount passes through a double.
            const QByteArray digits = decimal.toLatin1();
            // The string piece only points at the bytes, so `digits` has to be a named variable
            // that outlives this call.
            icu::Formattable amount(icu::StringPiece(digits.constData(), int(digits.size())), status);
            icu::UnicodeString text;
            if (U_SUCCESS(status)) {
                format->format(amount, text, status);
            }
            if (U_SUCCESS(status) && !text.isEmpty()) {
                return QString(reinterpret_cast<const QChar *>(std::as_const(text).getBuffer()),
                               text.length());
            }
        }
    }
    return plainDecimal(decimal) + u' ' + currency;
}

ShopifyAnalyticsReport ShopifyAnalyticsReport::decode(const QJsonValue &answer,
                                                      const ShopifyReportPeriod &period)
{
    const QJsonObject object = ProviderData::object(answer);
    const QJsonArray summary
        = table(object, QStringLiteral("summary"),
                { QStringLiteral("total_sales"), QStringLiteral("net_sales"), QStringLiteral("returns"),
                  QStringLiteral("orders"), QStringLiteral("average_order_value") });
    if (summary.size() != 1) {
        throw reportError(QStringLiteral("Shopify Analytics did not return one period total."));
    }
    const QJsonObject row = summary.first().toObject();
    // Keeps a missing column (no value) apart from a null cell (a JSON null). The average depends
    // on this: null can be accepted for it, a missing column cannot.
    const auto cell = [&row](const char *column) -> std::optional<QJsonValue> {
        const auto found = row.constFind(QLatin1String(column));
        if (found == row.constEnd()) {
            return std::nullopt;
        }
        return found.value();
    };
    ShopifyAnalyticsReport report;
    report.total = decimal(cell("total_sales"));
    report.net = decimal(cell("net_sales"));
    report.returns = decimal(cell("returns"));
    const QString orders = decimal(cell("orders"));
    // A whole number, written with or without a zero fraction ("7" or "7.0"); "-0" is zero.
    static const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QStringLiteral("([+-]?)([0-9]+)(?:\\.0+)?")));
    const QRegularExpressionMatch count = whole.match(orders);
    bool countRead = false;
    // Only the digits are converted. "7.5" passes decimal() but not this pattern, which leaves
    // countRead false and so throws below; "-3" converts but is refused for its sign.
    report.orders = count.hasMatch() ? count.captured(2).toLongLong(&countRead) : 0;
    if (!countRead || (count.captured(1) == QLatin1String("-") && report.orders != 0)) {
        throw reportError(QStringLiteral("Shopify Analytics returned an invalid order count."));
    }
    const std::optional<QJsonValue> average = cell("average_order_value");
    // A store without orders has no average, so a null one stays unset. With orders present, null
    // goes on to decimal(), which throws.
    if (!(average && average->isNull() && report.orders == 0)) {
        report.average = decimal(average);
    }

    const QJsonArray trend
        = table(object, QStringLiteral("trend"), { QStringLiteral("day"), QStringLiteral("total_sales") });
    QMap<QString, double> days;
    for (const QJsonValue &entry : trend) {
        const QJsonObject day = entry.toObject();
        const QJsonValue date = day.value(QLatin1String("day"));
        if (!date.isString() || !period.dates.contains(date.toString()) || days.contains(date.toString())) {
            throw reportError(QStringLiteral("Shopify Analytics returned duplicate or out-of-period dates."));
        }
        const auto sales = day.constFind(QLatin1String("total_sales"));
        days.insert(date.toString(),
                    reportDouble(decimal(
                        sales == day.constEnd() ? std::nullopt : std::optional<QJsonValue>(sales.value()))));
    }
    // Each stored day is one of the period's dates and none is stored twice, so equal sizes mean
    // that no date is missing. Six rows for a seven-day period throw here.
    if (days.size() != period.dates.size()) {
        throw reportError(
            QStringLiteral("Shopify Analytics returned an incomplete daily series. Refresh to retry."));
    }
    // The period sets the order of the series, so the order of the rows in the answer does not
    // matter.
    for (const QString &date : period.dates) {
        report.daily.append(days.value(date));
    }
    return report;
}
