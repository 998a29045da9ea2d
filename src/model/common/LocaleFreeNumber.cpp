/*
 * Converts between doubles and text without the process locale: reading goes through strtod_l with
 * a locale of its own, writing through std::to_chars, which knows no locale.
 */
#include "model/common/LocaleFreeNumber.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t posixLocale()
{
    // Created on the first call and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<double> parseLocaleFreeNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod skips leading white space itself, so it has to be refused beforehand.
    if (bytes.isEmpty() || isCSpace(bytes.front())) {
        return std::nullopt;
    }
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, posixLocale());
    // The whole text must be used up: 1.5x stops at the x, and a text without a number leaves end
    // at the start.
    if (end != bytes.constData() + bytes.size() || end == bytes.constData()) {
        return std::nullopt;
    }
    return value;
}

QString formatLocaleFreeNumber(double value)
{
    // Fixed notation spells every double out, the smallest subnormal needing the most room.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // 1500 becomes 1500.0, while inf and nan stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.'))) {
        text += QLatin1String(".0");
    }
    return text;
}

QString formatFixedDecimals(double value, int decimals)
{
    // Fixed notation of the largest double with its decimals.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 100));
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // -0.00 has three zeros and one point, as many as its length without the sign, so the sign
    // goes; -0.01 keeps it.
    if (text.startsWith(QLatin1Char('-'))
        && text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size() - 1) {
        text.remove(0, 1);
    }
    return text;
}
