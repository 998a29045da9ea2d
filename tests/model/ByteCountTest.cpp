/*
 * Checks the text shown for byte counts, in units of 1000 and of 1024. Whole counts run through
 * both bases, measured amounts given as fractions through the binary one, and a last test makes
 * sure that the separator does not follow the process's locale.
 */
#include "model/common/ByteCount.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// The one table of how byte counts read, in both bases.
class ByteCountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("binary");

        QTest::newRow("nothing") << qint64(0) << u"0 bytes"_s << u"0 bytes"_s;
        QTest::newRow("one") << qint64(1) << u"1 byte"_s << u"1 byte"_s;
        QTest::newRow("below a unit") << qint64(999) << u"999 bytes"_s << u"999 bytes"_s;
        // The binary text also leaves plain bytes at 1000, not at 1024: 1000 / 1024 is 0.98, which
        // rounds to 1 KiB.
        QTest::newRow("a thousand") << qint64(1000) << u"1 KB"_s << u"1 KiB"_s;
        // Kilobytes carry no decimals, so 1.536 KB and 1.5 KiB both become 2.
        QTest::newRow("one and a half binary units") << qint64(1536) << u"2 KB"_s << u"2 KiB"_s;
        QTest::newRow("kilobytes round half up") << qint64(1499) << u"1 KB"_s << u"1 KiB"_s;
        // 999.5 KB would read 1000 KB: it moves on to megabytes.
        QTest::newRow("moves up before 1000") << qint64(999'500) << u"1 MB"_s << u"976 KiB"_s;
        QTest::newRow("a mebibyte") << qint64(1 << 20) << u"1 MB"_s << u"1 MiB"_s;
        QTest::newRow("one decimal of megabytes") << qint64(1'572'864) << u"1.6 MB"_s << u"1.5 MiB"_s;
        // Gigabytes carry two decimals where megabytes carry one: 8,589,934,592 bytes are 8.59 GB.
        QTest::newRow("8 GiB") << qint64(8) * 1024 * 1024 * 1024 << u"8.59 GB"_s << u"8 GiB"_s;
        QTest::newRow("trailing zero dropped") << qint64(2'500'000'000) << u"2.5 GB"_s << u"2.33 GiB"_s;
        // 2^63 - 1 bytes fall just short of 8 EiB, and rounding to two decimals brings them there.
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << u"9.22 EB"_s << u"8 EiB"_s;
    }
    void writesCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, decimal);
        QFETCH(QString, binary);
        QCOMPARE(ByteCount::text(bytes, ByteCount::Base::decimal), decimal);
        QCOMPARE(ByteCount::text(bytes, ByteCount::Base::binary), binary);
    }

    void measuredAmounts_data()
    {
        // A floating-point amount may lie outside what a 64-bit count holds. Amounts below zero or
        // not a number become 0, and those too large stop at the largest count, 8 EiB.
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("negative counts as nothing") << -5.0 << u"0 bytes"_s;
        QTest::newRow("not a number counts as nothing") << std::nan("") << u"0 bytes"_s;
        QTest::newRow("fraction dropped") << 1.9 << u"1 byte"_s;
        // 1,000,000 / 1024 is 976.56, rounded to 977.
        QTest::newRow("a rate") << 1'000'000.0 << u"977 KiB"_s;
        QTest::newRow("beyond the largest count") << 1e30 << u"8 EiB"_s;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"8 EiB"_s;
    }
    void measuredAmounts()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteCount::text(bytes, ByteCount::Base::binary), text);
    }

    void ignoresTheProcessLocale()
    {
        // A default-constructed QLocale holds the current default, kept here to be put back.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German));
        const QString written = ByteCount::text(qint64(1'572'864), ByteCount::Base::binary);
        // Restored before the comparison, because a failing one leaves the function and would pass
        // German on to later tests.
        QLocale::setDefault(previous);
        QCOMPARE(written, u"1.5 MiB"_s);
    }
};

QTEST_GUILESS_MAIN(ByteCountTest)
#include "ByteCountTest.moc"
