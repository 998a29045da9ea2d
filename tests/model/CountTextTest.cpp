/*
 * Runs CountText::of over a table of counts under a German default locale, expecting the singular
 * word for 1 alone and plain digits throughout.
 */
#include "model/common/CountText.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// How a count reads beside the word for what it counts, whatever the process's locale.
class CountTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsInTheSingularForOne_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << u"0 events"_s;
        QTest::newRow("one") << qint64(1) << u"1 event"_s;
        QTest::newRow("two") << qint64(2) << u"2 events"_s;
        QTest::newRow("below none") << qint64(-1) << u"-1 events"_s;
        QTest::newRow("thousands without separators") << qint64(12345) << u"12345 events"_s;
    }

    void readsInTheSingularForOne()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // German groups thousands with a dot, so text that followed the default locale would read
        // "12.345 events". It is set again for each row because the last line puts the C locale
        // back.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(CountText::of(count, u"event"_s, u"events"_s), text);
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(CountTextTest)
#include "CountTextTest.moc"
