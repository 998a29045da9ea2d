// The Screens section's display description and the order of "Attached" displays.

#include "model/settings/DisplayChoices.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

// describe is compared as whole text, separators included. setAttached edits the options it is
// given, so its test reads the list back afterwards.
class DisplayChoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describe_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QSizeF(800, 900) << 1.0 << u"800 × 900 pixels · 1× scale"_s;
        QTest::newRow("double density") << QSizeF(1512, 982) << 2.0 << u"3024 × 1964 pixels · 2× scale"_s;
        // Pixels are size times scale with the fraction dropped, not rounded: 720.5 × 1.5 is
        // 1080.75 and shows as 1080.
        QTest::newRow("fractional scale")
            << QSizeF(1280, 720.5) << 1.5 << u"1920 × 1080 pixels · 1.5× scale"_s;
        QTest::newRow("a quarter more") << QSizeF(1536, 864) << 1.25 << u"1920 × 1080 pixels · 1.25× scale"_s;
        // The numbers are shortened in different ways: 1000 × 1.4999999 is 1499.9999 and is cut to
        // 1499, while the scale is rounded to 1.5.
        QTest::newRow("scale just under a half step")
            << QSizeF(1000, 1000) << 1.4999999 << u"1499 × 1499 pixels · 1.5× scale"_s;
        // A scale that is not a number counts as 1, as zero does in the next row, so the size is
        // shown unscaled.
        QTest::newRow("not a number")
            << QSizeF(10, 10) << std::numeric_limits<double>::quiet_NaN() << u"10 × 10 pixels · 1× scale"_s;
        QTest::newRow("no scale") << QSizeF(10, 10) << 0.0 << u"10 × 10 pixels · 1× scale"_s;
    }

    void describe()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(QString, text);
        QCOMPARE(DisplayChoices::describe(size, scale), text);
    }

    void attached_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("after");
        // Order is part of the result: a newly ticked display goes to the end whatever its name,
        // so A lands after B.
        QTest::newRow("ticked last comes last")
            << QStringList { u"B"_s } << u"A"_s << true << QStringList { u"B"_s, u"A"_s };
        // B is listed already, so it is neither added again nor moved to the end.
        QTest::newRow("ticked twice stays once")
            << QStringList { u"B"_s, u"A"_s } << u"B"_s << true << QStringList { u"B"_s, u"A"_s };
        // Removing just the first A would leave the display attached through the second.
        QTest::newRow("unticking removes every copy")
            << QStringList { u"A"_s, u"B"_s, u"A"_s } << u"A"_s << false << QStringList { u"B"_s };
        QTest::newRow("unticking one not listed")
            << QStringList { u"B"_s } << u"A"_s << false << QStringList { u"B"_s };
    }

    void attached()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, display);
        QFETCH(bool, on);
        QFETCH(QStringList, after);
        // A new object for each row, so that no list is carried over from the row before.
        DesktopOptions options;
        options.attachedDisplays = before;
        DisplayChoices::setAttached(options, display, on);
        QCOMPARE(options.attachedDisplays, after);
    }
};

QTEST_GUILESS_MAIN(DisplayChoicesTest)
#include "DisplayChoicesTest.moc"
