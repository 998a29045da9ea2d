/*
 * Checks the arithmetic behind the command bar: which texts count as a calculation, what they
 * evaluate to, and how a result is written in a locale. Evaluation gives a value or nothing, and
 * formatting turns a value into text. Several tests join the two, feeding the text shown back into
 * evaluation to prove that it stands for the same value.
 */
#include "model/commandbar/Calculator.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// Qt Test calls the function ending in _data first, then runs the test of the same name once for
// each row it added.
class CalculatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluatesAndFormats_data();
    void evaluatesAndFormats();
    void refuses_data();
    void refuses();
    void formatsInTheLocale_data();
    void formatsInTheLocale();
    void showsWhatItReadsBack_data();
    void showsWhatItReadsBack();
    void groupsTheLargestValues_data();
    void groupsTheLargestValues();
    void roundsNegativesToAnUnsignedZero_data();
    void roundsNegativesToAnUnsignedZero();
};

void CalculatorTest::evaluatesAndFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Parentheses or a sign are enough to make a lone number a calculation; a bare 42 is refused
    // below.
    QTest::newRow("(42)") << u"(42)"_s << 42.0 << u"42"_s;
    QTest::newRow("-42") << u"-42"_s << -42.0 << u"-42"_s;
    // Blanks are dropped at both ends, the wide U+3000 among them. A tab between operands or a
    // line feed in front is refused below.
    QTest::newRow("blanks around") << u" \t2 + 2\u3000"_s << 4.0 << u"4"_s;
    // Powers group from the right: 2^(3^2) is 2^9, so 512, where grouping from the left would give
    // 64.
    QTest::newRow("2^3^2") << u"2^3^2"_s << 512.0 << u"512"_s;
    // The sign binds more tightly than the power: (-2)^2 is 4, not -4.
    QTest::newRow("-2^2") << u"-2^2"_s << 4.0 << u"4"_s;
    QTest::newRow("2^-1") << u"2^-1"_s << 0.5 << u"0.5"_s;
    QTest::newRow("(2+3)*4") << u"(2+3)*4"_s << 20.0 << u"20"_s;
    QTest::newRow("2+3*4") << u"2+3*4"_s << 14.0 << u"14"_s;
    // Subtraction and division group from the left: (8-3)-2 is 3, where 8-(3-2) would be 7.
    QTest::newRow("8-3-2") << u"8-3-2"_s << 3.0 << u"3"_s;
    QTest::newRow("8/4/2") << u"8/4/2"_s << 1.0 << u"1"_s;
    QTest::newRow("--5") << u"--5"_s << 5.0 << u"5"_s;
    // A percent sign followed by a number or an opening parenthesis is the remainder operator.
    QTest::newRow("10 % 3") << u"10 % 3"_s << 1.0 << u"1"_s;
    QTest::newRow("10%(4)") << u"10%(4)"_s << 2.0 << u"2"_s;
    // The remainder takes the sign of the left operand.
    QTest::newRow("-7 % 3") << u"-7 % 3"_s << -1.0 << u"-1"_s;
    QTest::newRow("7.5%2") << u"7.5%2"_s << 1.5 << u"1.5"_s;
    // With no operand after it, the percent sign divides by 100.
    QTest::newRow("5%") << u"5%"_s << 0.05 << u"0.05"_s;
    QTest::newRow("200*15%") << u"200*15%"_s << 30.0 << u"30"_s;
    // A sign after the percent sign is read as an operator: 0.5 + 10 is 10.5, where a remainder by
    // +10 would give 0.
    QTest::newRow("50%+10") << u"50%+10"_s << 10.5 << u"10.5"_s;
    QTest::newRow("50% * 2") << u"50% * 2"_s << 1.0 << u"1"_s;
    QTest::newRow("-50%") << u"-50%"_s << -0.5 << u"-0.5"_s;
    QTest::newRow(".5+.5") << u".5+.5"_s << 1.0 << u"1"_s;
    QTest::newRow("5.+1") << u"5.+1"_s << 6.0 << u"6"_s;
    QTest::newRow("1234567*1") << u"1234567*1"_s << 1234567.0 << u"1,234,567"_s;
    // At most ten decimals are shown, which also hides the binary error in 0.1+0.2 below.
    QTest::newRow("1/3") << u"1/3"_s << 1.0 / 3 << u"0.3333333333"_s;
    QTest::newRow("2^0.5") << u"2^0.5"_s << std::sqrt(2.0) << u"1.4142135624"_s;
    QTest::newRow("0.1+0.2") << u"0.1+0.2"_s << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("10^20") << u"10^20"_s << 1e20 << u"100,000,000,000,000,000,000"_s;
    // Nesting up to the limit is still a calculation.
    QTest::newRow("256 parentheses") << QString(256, u'(') + u"7"_s + QString(256, u')') << 7.0 << u"7"_s;
    // An even number of minus signs cancels out.
    QTest::newRow("256 signs") << QString(256, u'-') + u"7"_s << 7.0 << u"7"_s;
}

void CalculatorTest::evaluatesAndFormats()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, shown);
    const std::optional<double> result = Calculator::evaluate(text);
    QVERIFY(result);
    // QCOMPARE allows doubles a small relative difference, so the last binary digits need not
    // match.
    QCOMPARE(*result, value);
    QCOMPARE(Calculator::format(*result, QLocale(u"en_US"_s)), shown);
}

void CalculatorTest::refuses_data()
{
    QTest::addColumn<QString>("text");

    // A plain number is not a calculation, so it gives no result.
    QTest::newRow("no operator") << u"42"_s;
    QTest::newRow("no number") << u"+"_s;
    QTest::newRow("empty parentheses") << u"()"_s;
    QTest::newRow("blank") << u" \t "_s;
    QTest::newRow("a tab inside") << u"2\t+2"_s;
    QTest::newRow("missing operand") << u"2 +"_s;
    // Division by zero gives no result, where floating-point arithmetic would give infinity or not
    // a number.
    QTest::newRow("division by zero") << u"10/0"_s;
    QTest::newRow("zero by zero") << u"0/0"_s;
    QTest::newRow("modulo by zero") << u"5%0"_s;
    QTest::newRow("division by minus zero") << u"1/-0"_s;
    QTest::newRow("second percent sign") << u"50%%"_s;
    QTest::newRow("typographic times") << u"3×4"_s;
    QTest::newRow("typographic division") << u"3÷4"_s;
    QTest::newRow("grouping") << u"1,000+1"_s;
    QTest::newRow("two points") << u"1.2.3+1"_s;
    QTest::newRow("exponent") << u"1e3+1"_s;
    QTest::newRow("implicit product") << u"2(3)"_s;
    QTest::newRow("unclosed") << u"(2+3"_s;
    QTest::newRow("unopened") << u"2+3)"_s;
    // The square root of -8 is not a real number.
    QTest::newRow("root of a negative") << u"(-8)^0.5"_s;
    // The largest double is about 1.8 × 10^308, so both this and 9^999 overflow.
    QTest::newRow("overflowing power") << u"10^400"_s;
    QTest::newRow("large power") << u"9^999"_s;
    // U+0663 is a digit to Unicode, but only 0 to 9 are read as digits.
    QTest::newRow("other digits") << u"\u0663+1"_s;
    QTest::newRow("a fraction sign") << u"\u00BD+1"_s;
    QTest::newRow("a line feed before") << u"\n2+2"_s;
    // One level more than the 256 accepted above. Chained powers count as nesting too, although
    // they have no parentheses.
    QTest::newRow("257 parentheses") << QString(257, u'(') + u"7"_s + QString(257, u')');
    QTest::newRow("257 signs") << QString(257, u'-') + u"7"_s;
    QTest::newRow("257 powers") << u"1^"_s.repeated(257) + u"1"_s;
    // Input far beyond the limit must also come back as a plain refusal.
    QTest::newRow("10,000 parentheses") << QString(10'000, u'(') + u"1"_s;
    QTest::newRow("100,000 signs") << QString(100'000, u'-') + u"1"_s;
}

void CalculatorTest::refuses()
{
    QFETCH(QString, text);
    QCOMPARE(Calculator::evaluate(text), std::optional<double>());
}

void CalculatorTest::formatsInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("German grouping and comma") << u"de_DE"_s << 1234567.5 << u"1.234.567,5"_s;
    QTest::newRow("German whole") << u"de_DE"_s << 1234567.0 << u"1.234.567"_s;
    // Ties at the tenth decimal go to the even digit: half a unit becomes 0, and one and a half
    // units become 2.
    QTest::newRow("half to even, down") << u"en_US"_s << 0.00000000005 << u"0"_s;
    QTest::newRow("half to even, up") << u"en_US"_s << 0.00000000015 << u"0.0000000002"_s;
    QTest::newRow("whole from 10^15 through the decimals")
        << u"en_US"_s << 1e15 << u"1,000,000,000,000,000"_s;
}

void CalculatorTest::formatsInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(Calculator::format(value, QLocale(locale)), shown);
}

// What the bar shows of a result that is zero, typed back, is the same value: no minus sign.
void CalculatorTest::showsWhatItReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // In floating point -0 × 1 is minus zero, which would print with a sign if it were not
    // handled.
    QTest::newRow("minus zero") << u"-0*1"_s << u"0"_s;
    QTest::newRow("minus zero divided") << u"-0/5"_s << u"0"_s;
}

void CalculatorTest::showsWhatItReadsBack()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const std::optional<double> value = Calculator::evaluate(text);
    QVERIFY(value);
    const QString formatted = Calculator::format(*value, QLocale(u"en_US"_s));
    QCOMPARE(formatted, shown);
    // The parentheses are needed because a bare number is refused. Zero and minus zero compare
    // equal, so it is the check of the text above that catches a stray sign.
    QCOMPARE(Calculator::evaluate(u"("_s + formatted + u")"_s), value);
}

// Results of hundreds of digits are grouped as any other, in the locale's separators; their
// digits are the shortest that read back as the value.
void CalculatorTest::groupsTheLargestValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    // Empty: grouped in threes, whatever the digits are.
    QTest::addColumn<QString>("shown");

    // 10^301 has 302 digits: the leading "10" and 100 groups of three zeros.
    QTest::newRow("10^301") << u"10^300*10"_s << u"en_US"_s << u"10"_s + u",000"_s.repeated(100);
    QTest::newRow("10^301, German") << u"10^300*10"_s << u"de_DE"_s << u"10"_s + u".000"_s.repeated(100);
    QTest::newRow("near the largest")
        << u"-1.5*10^308"_s << u"en_US"_s << u"-150"_s + u",000"_s.repeated(102);
    // 193 digits are the fewest that, grouped, take more than 256 characters.
    QTest::newRow("193 digits") << u"10^192"_s << u"en_US"_s << u"1"_s + u",000"_s.repeated(64);
    // The result has about 290 digits that are not simply zeros, so the row leaves the text empty
    // and the test checks its form and value instead.
    QTest::newRow("long digits") << u"12345678901234567^18"_s << u"en_US"_s << QString();
}

void CalculatorTest::groupsTheLargestValues()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    const std::optional<double> value = Calculator::evaluate(text);
    QVERIFY(value);
    const QString formatted = Calculator::format(*value, QLocale(locale));
    if (!shown.isEmpty()) {
        QCOMPARE(formatted, shown);
        return;
    }
    // One to three digits, then groups of exactly three. The comma ties this branch to locales
    // that group with it, as en_US does.
    static const QRegularExpression grouped(u"^-?[0-9]{1,3}(,[0-9]{3})+$"_s);
    QVERIFY2(grouped.match(formatted).hasMatch(), qPrintable(formatted));
    // The separators are taken out first, because evaluation refuses grouped numbers.
    QCOMPARE(Calculator::evaluate(u"("_s + QString(formatted).remove(u',') + u")"_s), value);
}

void CalculatorTest::roundsNegativesToAnUnsignedZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // A tenth of the last decimal shown rounds to zero, and the minus sign must go with it. At
    // -1e-10 a digit remains, so the sign stays.
    QTest::newRow("below the last digit shown") << -1e-11 << u"0"_s;
    QTest::newRow("half of the last digit, to even") << -0.00000000005 << u"0"_s;
    QTest::newRow("the last digit shown") << -1e-10 << u"-0.0000000001"_s;
    QTest::newRow("a negative fraction") << -0.5 << u"-0.5"_s;
}

void CalculatorTest::roundsNegativesToAnUnsignedZero()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(Calculator::format(value, QLocale(u"en_US"_s)), shown);
}

// No application object is created: evaluation and formatting have to work without one.
QTEST_APPLESS_MAIN(CalculatorTest)
#include "CalculatorTest.moc"
