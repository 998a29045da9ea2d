/*
 * Turns typed arithmetic into a double and a double back into text for a locale. evaluate() first
 * scans the text for a number character and an operator, then lets a Parser compute the value
 * while it reads, without building a tree. Its rules call each other from loosest to tightest
 * binding: expression, term, power, unary, primary, number, with parentheses leading back to
 * expression. They share one position and one nesting depth, and an empty optional from an inner
 * rule ends the whole parse. The format functions work separately, through a pair of ICU
 * formatters for whole and fractional values.
 */
#include "model/commandbar/Calculator.h"

#include "model/common/IcuLocale.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/common/UnicodeText.h"
#include "model/common/UserLocale.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/unum.h>
#include <vector>

namespace Calculator {

namespace {

// Looks at the first scalar of the character only, so a digit with a combining mark also counts.
// The view must not be empty.
bool isNumberCharacter(QStringView character)
{
    const char32_t scalar = character.toUcs4().constFirst();
    return u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Parentheses count as operators, so "(5)" is a calculation while "5" alone is not.
bool isOperatorCharacter(QStringView character)
{
    return character.size() == 1 && QStringView(u"+-*/%^()").contains(character[0]);
}

// Recursive descent over the characters of a trimmed text; every rule skips spaces (U+0020
// only) before it looks, and yields none on any error.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        // Holds the start of each character plus the end of the text, one entry more than there
        // are characters, so character(i) can read entry i + 1.
        m_starts.push_back(0);
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            m_starts.push_back(next);
        }
    }

    qsizetype count() const { return qsizetype(m_starts.size()) - 1; }
    QStringView character(qsizetype i) const
    {
        return QStringView(m_text).mid(m_starts[std::size_t(i)],
                                       m_starts[std::size_t(i + 1)] - m_starts[std::size_t(i)]);
    }

    // Whether the rest of the text holds only spaces.
    bool atEnd() { return peek().isNull(); }

    // Folds from left to right, which makes "10-4-3" (10-4)-3 = 3. It stops without error at
    // anything that is not + or -, leaving it to the caller: primary() expects ")" there,
    // evaluate() the end.
    std::optional<double> expression()
    {
        std::optional<double> value = term();
        while (value) {
            const QStringView next = peek();
            if (next != u"+" && next != u"-") {
                break;
            }
            ++m_position;
            const std::optional<double> right = term();
            if (!right) {
                return std::nullopt;
            }
            value = next == u"+" ? *value + *right : *value - *right;
        }
        return value;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting
    {
    public:
        // The destructor gives the level back on every return path, so only open levels add up:
        // "(1)+(2)" never goes deeper than 1.
        explicit Nesting(int &depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        // Level 256 is still accepted, level 257 is not. Parentheses, signs and powers draw on the
        // same count.
        bool tooDeep() const { return m_depth > deepestNesting; }

    private:
        int &m_depth;
    };

    // The next character that is not a space, the position moved onto it; null at the end.
    QStringView peek()
    {
        while (m_position < count() && character(m_position) == u" ") {
            ++m_position;
        }
        // A null view equals none of the operator strings, so callers can compare the result
        // without testing for the end first.
        return m_position < count() ? character(m_position) : QStringView();
    }

    // With the position on a percent sign: whether an operand follows it (a number, "(", "-" or
    // "."), which makes it a modulo rather than a percentage. The position stays.
    bool hasOperandAfterPercent()
    {
        const qsizetype saved = m_position;
        ++m_position;
        const QStringView next = peek();
        m_position = saved;
        return !next.isNull() && (isNumberCharacter(next) || next == u"(" || next == u"-" || next == u".");
    }

    // A percent sign that gets here was left by unary(). With an operand behind it, it is a
    // modulo: "7%3" gives 1, and "50%-20" is fmod(50, -20) = 10, not a subtraction.
    std::optional<double> term()
    {
        std::optional<double> value = power();
        while (value) {
            const QStringView next = peek();
            const bool modulo = next == u"%" && hasOperandAfterPercent();
            if (next != u"*" && next != u"/" && !modulo) {
                break;
            }
            ++m_position;
            const std::optional<double> right = power();
            // A zero divisor gives none for / and modulo alike; multiplying by zero is fine.
            if (!right || (next != u"*" && *right == 0)) {
                return std::nullopt;
            }
            value = next == u"*" ? *value * *right
                : next == u"/"   ? *value / *right
                                 : std::fmod(*value, *right);
        }
        return value;
    }

    // The base comes from unary(), so a sign binds tighter than the power: "-2^2" is 4. The
    // exponent comes from power() itself, so "2^3^2" is 2^9 = 512 and "2^-1" is 0.5.
    std::optional<double> power()
    {
        const std::optional<double> base = unary();
        if (!base || peek() != u"^") {
            return base;
        }
        const Nesting nesting(m_depth);
        if (nesting.tooDeep()) {
            return std::nullopt;
        }
        ++m_position;
        const std::optional<double> exponent = power();
        if (!exponent) {
            return std::nullopt;
        }
        const double value = std::pow(*base, *exponent);
        // Checked here and not only at the end, because an infinite power could vanish again:
        // 1/10^400 would otherwise come out as 0. It also turns away NaN, as from (-8)^0.5.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<double> unary()
    {
        const QStringView next = peek();
        if (next == u"-" || next == u"+") {
            const Nesting nesting(m_depth);
            if (nesting.tooDeep()) {
                return std::nullopt;
            }
            ++m_position;
            const std::optional<double> operand = unary();
            if (!operand) {
                return std::nullopt;
            }
            return next == u"-" ? -*operand : *operand;
        }
        std::optional<double> value = primary();
        // Takes one percent sign, and only when no operand follows: "50%+10" is 0.5 + 10 = 10.5.
        // In "50%%" the second sign stays unread, so evaluate() finds text left over and gives
        // none.
        if (value && peek() == u"%" && !hasOperandAfterPercent()) {
            ++m_position;
            *value /= 100;
        }
        return value;
    }

    std::optional<double> primary()
    {
        if (peek() != u"(") {
            return number();
        }
        const Nesting nesting(m_depth);
        if (nesting.tooDeep()) {
            return std::nullopt;
        }
        ++m_position;
        const std::optional<double> value = expression();
        if (!value || peek() != u")") {
            return std::nullopt;
        }
        ++m_position;
        return value;
    }

    std::optional<double> number()
    {
        // Called only to move past spaces. Spaces within the digits end the run, so "1 2" leaves
        // the 2 unread and is no calculation.
        peek();
        QString run;
        while (m_position < count()
               && (character(m_position) == u"." || isNumberCharacter(character(m_position)))) {
            run += character(m_position);
            ++m_position;
        }
        // Other digits (Arabic-Indic, fractions, superscripts) count as number characters but
        // are no number here: the conversion takes ASCII digits and one point.
        const bool plain = !run.isEmpty() && std::all_of(run.cbegin(), run.cend(), [](QChar c) {
            return c == u'.' || (c >= u'0' && c <= u'9');
        });
        return plain ? parseLocaleFreeNumber(run) : std::nullopt;
    }

    QString m_text;
    std::vector<qsizetype> m_starts;
    qsizetype m_position = 0;
    int m_depth = 0;
};

// The two formatters of one locale, made once.
class NumberFormats
{
public:
    // m_zero is made with m_integers, so m_integers must stay declared before it: members are
    // initialised in order of declaration.
    explicit NumberFormats(const QLocale &locale)
        : m_integers(open(locale, 0))
        , m_decimals(open(locale, 10))
        , m_zero(formatWith(m_integers.get(), 0.0))
    {
    }

    QString format(double value) const
    {
        // A negative value that shows as zero (-0, -0.00000000001) shows without its sign.
        if (std::signbit(value) && value > -1 && (value == 0 || formatWith(m_decimals.get(), -value) == m_zero)) {
            value = 0.0;
        }
        // The bound also keeps the cast to qint64 below in range. Larger whole values go to the
        // decimal formatter, which adds no fraction to them.
        const bool whole = value == std::round(value) && std::fabs(value) < 1e15;
        if (whole) {
            const QString text = formatWith(m_integers.get(), value);
            return !text.isEmpty() ? text : QString::number(static_cast<qint64>(value));
        }
        const QString text = formatWith(m_decimals.get(), value);
        // Without a formatter, the shortest digits in plain positional form, which typed back
        // into the bar give the same value (an exponent would not be taken).
        return !text.isEmpty() ? text : QString::number(value, 'f', QLocale::FloatingPointShortest);
    }

private:
    using Format = std::unique_ptr<UNumberFormat, decltype(&unum_close)>;

    static Format open(const QLocale &locale, int fractionDigits)
    {
        UErrorCode status = U_ZERO_ERROR;
        Format format(unum_open(UNUM_DECIMAL, nullptr, 0, icuLocaleId(locale).constData(), nullptr, &status),
                      &unum_close);
        // ICU warnings, such as falling back to a default locale, are not failures and keep the
        // formatter.
        if (U_FAILURE(status)) {
            return Format(nullptr, &unum_close);
        }
        unum_setAttribute(format.get(), UNUM_GROUPING_USED, 1);
        // No trailing zeros are padded on, while the maximum below hides binary noise: 0.1+0.2
        // shows as 0.3.
        unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, fractionDigits);
        unum_setAttribute(format.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
        return format;
    }

    static QString formatWith(const UNumberFormat *format, double value)
    {
        return icuFormatted(format, value);
    }

    Format m_integers;
    Format m_decimals;
    QString m_zero;
};

} // namespace

std::optional<double> evaluate(const QString &text)
{
    // Must come before parsing, since the parser itself skips no blank but U+0020.
    const QString trimmed = UnicodeText::trimmed(text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    Parser parser(trimmed);
    bool hasNumber = false;
    bool hasOperator = false;
    for (qsizetype i = 0; i < parser.count() && !(hasNumber && hasOperator); ++i) {
        hasNumber = hasNumber || isNumberCharacter(parser.character(i));
        hasOperator = hasOperator || isOperatorCharacter(parser.character(i));
    }
    if (!hasNumber || !hasOperator) {
        return std::nullopt;
    }
    const std::optional<double> value = parser.expression();
    // atEnd() rejects a valid start with something behind it, such as "2+3)".
    if (!value || !parser.atEnd() || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

QString format(double value)
{
    // In the user's number locale; its formatters are made again only when it changes.
    const QLocale locale = UserLocale::of(UserLocale::Category::numeric);
    // One cache per thread, so threads share no formatter. The null test on `formats` covers the
    // first call, when the user's locale may equal the initial C locale.
    thread_local QLocale madeFor = QLocale::c();
    thread_local std::unique_ptr<NumberFormats> formats;
    if (!formats || madeFor != locale) {
        formats = std::make_unique<NumberFormats>(locale);
        madeFor = locale;
    }
    return formats->format(value);
}

// Opens new formatters at each call and leaves the cache of the other overload alone.
QString format(double value, const QLocale &locale)
{
    return NumberFormats(locale).format(value);
}

} // namespace Calculator
