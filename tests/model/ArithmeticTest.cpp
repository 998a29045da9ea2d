/*
 * Feeds texts to Arithmetic and compares the value or the sentence of the DomainError that
 * evaluate() throws. One table holds accepted expressions, another refused ones with their exact
 * sentence, and a last test probes the length limit. A new Arithmetic is built for each text and
 * evaluated once.
 */
#include "model/tools/Arithmetic.h"

#include "model/common/DomainError.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ArithmeticTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluates_data();
    void evaluates();
    void refuses_data();
    void refuses();
    void limitsTheLength();
};

void ArithmeticTest::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("placeholder example") << u"(128 + 32) / 4"_s << 40.0;
    QTest::newRow("fraction") << u"10 / 4"_s << 2.5;
    // The signs ×, − and ÷ work like *, - and /: 6 − 2 is 4.
    QTest::newRow("typographic signs") << u"2 \u00D7 3 \u2212 4 \u00F7 2"_s << 4.0;
    QTest::newRow("space inside a number") << u"1 000 + 1"_s << 1001.0;
    QTest::newRow("no-break space and tab") << u"1\u00A0000\t+1"_s << 1001.0;
    QTest::newRow("precedence") << u"2+3*4"_s << 14.0;
    // Grouped from the right, 8/(4/2) would give 4 instead of 1.
    QTest::newRow("division is left-associative") << u"8/4/2"_s << 1.0;
    // Grouped from the right, 10-(4-3) would give 9.
    QTest::newRow("subtraction is left-associative") << u"10-4-3"_s << 3.0;
    QTest::newRow("negated group") << u"-(2+3)"_s << -5.0;
    QTest::newRow("double minus") << u"--5"_s << 5.0;
    QTest::newRow("unary plus") << u"+5"_s << 5.0;
    QTest::newRow("minus after times") << u"2*-3"_s << -6.0;
    QTest::newRow("minus before times") << u"-2*3"_s << -6.0;
    QTest::newRow("leading point") << u".5*2"_s << 1.0;
    QTest::newRow("trailing point") << u"3."_s << 3.0;
    QTest::newRow("one third") << u"1/3"_s << 1.0 / 3;
    // The product overflows to infinity; only the final value has to be finite.
    QTest::newRow("overflow divided away")
        << u"1/(" + QString(200, u'9') + u"*" + QString(200, u'9') + u")" << 0.0;
}

void ArithmeticTest::evaluates()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    Arithmetic arithmetic(text);
    QCOMPARE(arithmetic.evaluate(), value);
}

void ArithmeticTest::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sentence");

    const QString empty = u"Enter an expression."_s;
    const QString number = u"Expected a number."_s;
    const QString parenthesis = u"Missing closing parenthesis."_s;
    const QString zero = u"Cannot divide by zero."_s;
    const QString invalid = u"Invalid expression."_s;

    QTest::newRow("empty") << QString() << empty;
    QTest::newRow("spaces") << u"   "_s << empty;
    QTest::newRow("two points") << u"1.5.2"_s << number;
    QTest::newRow("lone point") << u"."_s << number;
    // Unicode counts this and the next two signs as numeric characters, but only plain digits make
    // a number here. They get the sentence about a number, while a letter after a number, as in
    // "2x3", is an invalid expression.
    QTest::newRow("vulgar fraction") << u"2\u00BD"_s << number;
    QTest::newRow("arabic-indic digit") << u"\u0663"_s << number;
    QTest::newRow("superscript") << u"2\u00B2"_s << number;
    QTest::newRow("trailing operator") << u"1+"_s << number;
    QTest::newRow("lone plus") << u"+"_s << number;
    QTest::newRow("empty group") << u"()"_s << number;
    QTest::newRow("open group") << u"("_s << number;
    QTest::newRow("closing only") << u")"_s << number;
    QTest::newRow("unclosed") << u"(1+2"_s << parenthesis;
    QTest::newRow("wrong bracket") << u"(1+2]"_s << parenthesis;
    // The number is complete here and the parenthesis is left over, so the sentence differs from
    // that of ")" alone, where a number is still awaited.
    QTest::newRow("stray closing") << u"1)"_s << invalid;
    QTest::newRow("by zero") << u"1/0"_s << zero;
    QTest::newRow("zero by zero") << u"0/0"_s << zero;
    // The divisor's value counts, not its text: 2-2 is refused like a written 0, and so is -0 in
    // the next row.
    QTest::newRow("by a zero group") << u"1/(2-2)"_s << zero;
    QTest::newRow("by minus zero") << u"5/-0"_s << zero;
    QTest::newRow("letter x") << u"2x3"_s << invalid;
    QTest::newRow("implicit product") << u"2(3)"_s << invalid;
    QTest::newRow("comma") << u"1,5"_s << invalid;
    QTest::newRow("exponent") << u"1e3"_s << invalid;
    QTest::newRow("caret") << u"2^3"_s << invalid;
    QTest::newRow("percent") << u"50%"_s << invalid;
    // The same product as in the accepted row "overflow divided away", but here the infinity is
    // the final value and is refused.
    QTest::newRow("overflow") << QString(200, u'9') + u"*" + QString(200, u'9') << invalid;
}

void ArithmeticTest::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, sentence);
    Arithmetic arithmetic(text);
    try {
        const double value = arithmetic.evaluate();
        QFAIL(qPrintable(u"evaluated to "_s + QString::number(value)));
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), sentence);
    }
}

void ArithmeticTest::limitsTheLength()
{
    // 250 ones joined by "+" are 499 characters; one more digit makes 500, two make 501.
    QString text = QStringList(250, u"1"_s).join(u'+');
    // The digit joins the last 1 to make 10, so the sum is 249 ones plus 10, which is 259.
    text += u"0"_s;
    QCOMPARE(text.size(), 500);
    // With the outer spaces the text has 503 characters and is still accepted: they do not count
    // towards the 500.
    Arithmetic longest(u"  "_s + text + u" "_s);
    QCOMPARE(longest.evaluate(), 249.0 + 10);

    // Built outside the try block, so the refusal has to come from evaluate() and not from the
    // constructor.
    Arithmetic tooLong(text + u"0"_s);
    try {
        tooLong.evaluate();
        QFAIL("a text of 501 characters was evaluated");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), u"Enter an expression."_s);
    }
}

QTEST_GUILESS_MAIN(ArithmeticTest)
#include "ArithmeticTest.moc"
