/*
 * Pins down the exact bytes JsonWriter produces, since each test compares whole output and not
 * parsed values. Layout, number format, key order and string escaping are tested apart from one
 * another. Numbers and strings are wrapped in an array of one element, so their expected text
 * always sits in the same frame of brackets and indentation.
 */
#include "model/common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <limits>

class JsonWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout()
    {
        const QJsonObject value {
            { "b", QJsonArray { 1, 2.5, true, QJsonValue::Null } },
            { "a", QJsonObject { { "path", "/tmp/x" }, { "empty", QJsonArray {} } } },
            { "c", "line\n\"quoted\"\t\\" },
        };
        // Keys come out sorted at both depths, slashes are escaped, and an empty array keeps a
        // blank line between its brackets. There is no line break after the last brace.
        const QByteArray expected = "{\n"
                                    "  \"a\" : {\n"
                                    "    \"empty\" : [\n\n    ],\n"
                                    "    \"path\" : \"\\/tmp\\/x\"\n"
                                    "  },\n"
                                    "  \"b\" : [\n"
                                    "    1,\n"
                                    "    2.5,\n"
                                    "    true,\n"
                                    "    null\n"
                                    "  ],\n"
                                    "  \"c\" : \"line\\n\\\"quoted\\\"\\t\\\\\"\n"
                                    "}";
        QCOMPARE(JsonWriter::write(value), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole") << 1.0 << QByteArray("1");
        // The sign of a negative zero is dropped, so both zeros give the same text.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("fraction") << 0.12 << QByteArray("0.12");
        // The sum is not the double nearest to 0.3, so 17 digits are needed to read the same value
        // back.
        QTest::newRow("shortest") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("large") << 1e300 << QByteArray("1e+300");
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(JsonWriter::write(QJsonArray { value }), "[\n  " + text + "\n]");
    }

    void refusesNonFiniteNumbers()
    {
        // JSON has no notation for infinity, so the writer must throw instead of producing text
        // that no parser accepts.
        QVERIFY_THROWS_EXCEPTION(EncodingError,
                                 JsonWriter::write(QJsonArray { std::numeric_limits<double>::infinity() }));
    }

    void keyOrder()
    {
        // Case is ignored at first, which puts Z last, and digits compare as numbers, which puts
        // b2 before b10. B2 and b2 differ only in case; the upper-case one goes first.
        QStringList keys { "b10", "B2", "a", "b2", "A1", "_x", "b1", "Z" };
        std::sort(keys.begin(), keys.end(),
                  [](const QString &a, const QString &b) { return JsonWriter::compareKeys(a, b) < 0; });
        QCOMPARE(keys, QStringList({ "_x", "a", "A1", "b1", "B2", "b2", "b10", "Z" }));
    }

    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("Zürich ☀") << QByteArray("Zürich ☀");
        // A matched surrogate pair is one character and becomes four bytes of UTF-8. A lone
        // surrogate has no valid UTF-8 form and is written as an escape in the rows below.
        QTest::newRow("pair as UTF-8") << QString::fromUtf8("a😀") << QByteArray("a😀");
        QTest::newRow("control characters") << QStringLiteral("\x01\x1f") << QByteArray("\\u0001\\u001f");
        QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) << QByteArray("\\ud800");
        QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xdfff) << QByteArray("a\\udfff");
        // Two surrogates side by side form a pair only with the high one first; otherwise each is
        // escaped by itself.
        QTest::newRow("surrogates in reverse order")
            << QString(QChar(0xdc00)) + QChar(0xd800) << QByteArray("\\udc00\\ud800");
        // The character after an unmatched high surrogate must survive and not be swallowed as its
        // second half.
        QTest::newRow("high surrogate before text")
            << QString(QChar(0xdbff)) + QStringLiteral("x") << QByteArray("\\udbffx");
    }

    void strings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QCOMPARE(JsonWriter::write(QJsonArray { text }), "[\n  \"" + written + "\"\n]");
    }
};

QTEST_GUILESS_MAIN(JsonWriterTest)
#include "JsonWriterTest.moc"
