#include "model/time/ShortTime.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ShortTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsHoursAndMinutes_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        // The C locale, which a C.UTF-8 session gets, writes seconds in its short format.
        QTest::newRow("C") << QLocale::c() << u"09:20"_s;
        QTest::newRow("English (US), with its day half") << QLocale(u"en_US"_s) << u"9:20\u202fAM"_s;
        QTest::newRow("German") << QLocale(u"de_DE"_s) << u"09:20"_s;
        QTest::newRow("Finnish, full stops") << QLocale(u"fi_FI"_s) << u"9.20"_s;
        QTest::newRow("French (Canada), quoted letters") << QLocale(u"fr_CA"_s) << u"09 h 20"_s;
    }
    void showsHoursAndMinutes()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QString text = ShortTime::text(QTime(9, 20, 34), locale);
        // Qt's locale data puts a narrow or a plain space before the day half, by version.
        text.replace(u' ', u'\u202f');
        shown.replace(u' ', u'\u202f');
        QCOMPARE(text, shown);
    }
};

QTEST_GUILESS_MAIN(ShortTimeTest)
#include "ShortTimeTest.moc"
