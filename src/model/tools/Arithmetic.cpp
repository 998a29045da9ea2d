/*
 * Evaluates a typed expression by recursive descent, straight to a double with no tree in between.
 * The constructor cleans the text and splits it into graphemes; evaluate() then enters
 * expression(), which calls term(), which calls factor(), which returns to expression() for
 * parentheses. They share m_position, which only moves forward, so an object is good for one
 * evaluation.
 */
#include "model/tools/Arithmetic.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace {

char32_t firstScalar(const QString &character)
{
    return character.isEmpty() ? 0 : character.toUcs4().constFirst();
}

QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

bool isNumeric(const QString &character)
{
    // Numeric covers more than 0 to 9, "½" for one; such characters join the run so that factor()
    // refuses it as a whole.
    return u_getIntPropertyValue(UChar32(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

[[noreturn]] void fail(const char *sentence)
{
    throw DomainError::invalid(QString::fromUtf8(sentence));
}

} // namespace

Arithmetic::Arithmetic(const QString &text)
{
    QString kept;
    for (const QString &character : graphemes(text)) {
        if (!u_hasBinaryProperty(UChar32(firstScalar(character)), UCHAR_WHITE_SPACE)) {
            kept += character;
        }
    }
    kept.replace(u'\u00D7', u'*');
    kept.replace(u'\u00F7', u'/');
    kept.replace(u'\u2212', u'-');
    // Split again, since dropping whitespace can bring together characters that form one grapheme.
    m_characters = graphemes(kept);
}

double Arithmetic::evaluate()
{
    // The cap also bounds how deep parentheses and signs can recurse.
    if (m_characters.isEmpty() || m_characters.size() > longest) {
        fail("Enter an expression.");
    }
    const double value = expression();
    // Catches text left over, such as the ")" in "2)", and results that overflowed to infinity.
    if (!atEnd() || !std::isfinite(value)) {
        fail("Invalid expression.");
    }
    return value;
}

bool Arithmetic::at(QStringView character) const
{
    return !atEnd() && m_characters.at(m_position) == character;
}

double Arithmetic::expression()
{
    double value = term();
    // Looping rather than recursing groups from the left: "8-3-2" is (8-3)-2 = 3.
    while (!atEnd()) {
        if (at(u"+")) {
            ++m_position;
            value += term();
        } else if (at(u"-")) {
            ++m_position;
            value -= term();
        } else {
            break;
        }
    }
    return value;
}

double Arithmetic::term()
{
    double value = factor();
    while (!atEnd()) {
        if (at(u"*")) {
            ++m_position;
            value *= factor();
        } else if (at(u"/")) {
            ++m_position;
            const double divisor = factor();
            if (divisor == 0) {
                fail("Cannot divide by zero.");
            }
            value /= divisor;
        } else {
            break;
        }
    }
    return value;
}

double Arithmetic::factor()
{
    if (atEnd()) {
        fail("Expected a number.");
    }
    if (at(u"+")) {
        ++m_position;
        return factor();
    }
    if (at(u"-")) {
        ++m_position;
        // The sign takes just the next factor, so "2*-3" is -6 and "--3" is 3.
        return -factor();
    }
    if (at(u"(")) {
        ++m_position;
        const double value = expression();
        if (!at(u")")) {
            fail("Missing closing parenthesis.");
        }
        ++m_position;
        return value;
    }

    QString run;
    while (!atEnd() && (at(u".") || isNumeric(m_characters.at(m_position)))) {
        run += m_characters.at(m_position);
        ++m_position;
    }
    // Only ASCII digits and one point make a number the C-locale conversion takes whole.
    bool plain = !run.isEmpty();
    for (const QChar character : std::as_const(run)) {
        if (!(character == u'.' || (character >= u'0' && character <= u'9'))) {
            plain = false;
            break;
        }
    }
    if (!plain) {
        fail("Expected a number.");
    }
    // A run such as "1.2.3" passes the loop above, so the conversion has to refuse it.
    const std::optional<double> value = parseLocaleFreeNumber(run);
    if (!value) {
        fail("Expected a number.");
    }
    return *value;
}
