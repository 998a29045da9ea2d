/*
 * Checks two rules of order: running apps stay in the order in which they were first seen, and a
 * change of profile goes the shorter way around. RunningAppOrder keeps state between calls:
 * firstSeen holds the identifiers of the last list, arrivals counts the numbers given out so far.
 * The tests therefore send their lists through one object in sequence. ProfileDirection::isForward
 * is asked with two indices and a count alone.
 */
#include "model/dock/RunningAppOrder.h"

#include "model/dock/ProfileDirection.h"
#include "platform/RunningApp.h"

#include <QTest>

using namespace Qt::StringLiterals;

using PidLists = QList<QList<qint32>>;

class RunningAppOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsFirstSeenOrder_data();
    void keepsFirstSeenOrder();
    void ordersItemsByTheirPids();
    void choosesTheShorterWayAround_data();
    void choosesTheShorterWayAround();
};

void RunningAppOrderTest::keepsFirstSeenOrder_data()
{
    QTest::addColumn<PidLists>("calls");
    QTest::addColumn<PidLists>("results");
    QTest::addColumn<qint64>("arrivals");

    QTest::newRow("first call keeps the listing order")
        << PidLists { { 300, 100, 200 } } << PidLists { { 300, 100, 200 } } << qint64(3);
    QTest::newRow("known apps keep their place, new ones join at the end")
        << PidLists { { 300, 100, 200 }, { 100, 200, 300, 400 } }
        << PidLists { { 300, 100, 200 }, { 300, 100, 200, 400 } } << qint64(4);
    QTest::newRow("new apps of one call are numbered in list order")
        << PidLists { { 1 }, { 9, 8, 1, 7 } } << PidLists { { 1 }, { 1, 9, 8, 7 } } << qint64(4);
    // 100 is missing from the third list and so forgotten; when it returns it is the fifth arrival
    // and goes last, behind 400.
    QTest::newRow("a reused identifier arrives anew")
        << PidLists { { 300, 100, 200 }, { 100, 200, 300, 400 }, { 300, 200, 400 }, { 100, 200, 300, 400 } }
        << PidLists { { 300, 100, 200 }, { 300, 100, 200, 400 }, { 300, 200, 400 }, { 300, 200, 400, 100 } }
        << qint64(5);
    // Numbers are not given out again: after the empty list, 2 and 1 become the third and fourth
    // arrivals, so the count ends at 4.
    QTest::newRow("an empty list forgets everything but the count")
        << PidLists { { 1, 2 }, {}, { 2, 1 } } << PidLists { { 1, 2 }, {}, { 2, 1 } } << qint64(4);
    // Both 5s share one arrival, so they stand together before 7 and the count is 2, not 3.
    QTest::newRow("a repeated identifier keeps both places")
        << PidLists { { 5, 7, 5 } } << PidLists { { 5, 5, 7 } } << qint64(2);
}

void RunningAppOrderTest::keepsFirstSeenOrder()
{
    QFETCH(PidLists, calls);
    QFETCH(PidLists, results);
    QFETCH(qint64, arrivals);

    // One object serves all calls of a row, since each result depends on the lists before it.
    RunningAppOrder order;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(order.ordered(calls.at(i)), results.at(i));
        // Only the identifiers of the last call are remembered.
        const QSet<qint32> listed(calls.at(i).cbegin(), calls.at(i).cend());
        QCOMPARE(QSet<qint32>(order.firstSeen.keyBegin(), order.firstSeen.keyEnd()), listed);
    }
    QCOMPARE(order.arrivals, arrivals);
}

void RunningAppOrderTest::ordersItemsByTheirPids()
{
    const auto app = [](qint32 pid, const QString &name) {
        RunningApp result;
        result.pid = pid;
        result.name = name;
        return result;
    };
    const auto pidOf = [](const RunningApp &item) { return item.pid; };

    RunningAppOrder order;
    QCOMPARE(order.ordered(QList { app(30, u"Mail"_s), app(10, u"Files"_s) }, pidOf),
             (QList { app(30, u"Mail"_s), app(10, u"Files"_s) }));
    // The items come back whole, in the order their identifiers arrived.
    QCOMPARE(order.ordered(QList { app(10, u"Files 2"_s), app(20, u"Music"_s), app(30, u"Mail 2"_s) }, pidOf),
             (QList { app(30, u"Mail 2"_s), app(10, u"Files 2"_s), app(20, u"Music"_s) }));
    // 30, 10 and 20 arrived once each; a changed name does not make a new arrival.
    QCOMPARE(order.arrivals, 3);
}

void RunningAppOrderTest::choosesTheShorterWayAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("forward");

    QTest::newRow("one step forward") << 0 << 1 << 5 << true;
    // Forward steps are to minus from, wrapped into the count; the rest of the circle is the way
    // back. From 0 to 4 of 5 that is four forward and one back.
    QTest::newRow("one step back beats four forward") << 0 << 4 << 5 << false;
    QTest::newRow("wraps forward from the last") << 4 << 0 << 5 << true;
    QTest::newRow("two back beats three forward") << 3 << 1 << 5 << false;
    QTest::newRow("tie goes forward when moving up") << 0 << 2 << 4 << true;
    QTest::newRow("tie goes back when moving down") << 2 << 0 << 4 << false;
    QTest::newRow("two profiles up") << 0 << 1 << 2 << true;
    QTest::newRow("two profiles down") << 1 << 0 << 2 << false;
    QTest::newRow("one profile") << 0 << 0 << 1 << true;
    // A remainder by a count of 0 is undefined, so this case needs an answer without one.
    QTest::newRow("no profiles") << 3 << 1 << 0 << true;
    QTest::newRow("same index") << 2 << 2 << 5 << true;
    // The distance is -4294967295, too large for 32 bits. It is a multiple of 3, so neither way is
    // shorter, and the lower target decides for back as in the tie rows.
    QTest::newRow("extreme indices do not overflow")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::min() << 3 << false;
}

void RunningAppOrderTest::choosesTheShorterWayAround()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);
    QFETCH(bool, forward);

    QCOMPARE(ProfileDirection::isForward(from, to, count), forward);
}

QTEST_GUILESS_MAIN(RunningAppOrderTest)
#include "RunningAppOrderTest.moc"
