#include "model/common/BackgroundPool.h"

#include <QTest>
#include <algorithm>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int ownNiceValue()
{
    return ::getpriority(PRIO_PROCESS, ::gettid());
}

} // namespace

// The program's own processor-bound work: behind the main thread, never in Qt's shared pool,
// with its result or what it threw handed back.
class BackgroundPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threadsRunBehindTheMainThread()
    {
        const int main = ownNiceValue();
        QVERIFY(main < 19);
        QThreadPool &pool = BackgroundPool::pool();
        QVERIFY(&pool != QThreadPool::globalInstance());
        QVERIFY(pool.maxThreadCount() >= 1);
        // Every thread of the pool at once, and again on the same threads: lowered once, from
        // the main thread's value.
        for (int round = 0; round < 2; ++round) {
            QList<QFuture<int>> values;
            for (int job = 0; job < pool.maxThreadCount() * 2; ++job) {
                values.append(BackgroundPool::run([] { return ownNiceValue(); }));
            }
            for (QFuture<int> &value : values) {
                QCOMPARE(value.result(), std::min(main + 10, 19));
            }
        }
        QCOMPARE(ownNiceValue(), main);
    }

    void resultsAndFailuresReachTheFuture()
    {
        QCOMPARE(BackgroundPool::run([] { return u"read"_s; }).result(), u"read"_s);
        bool ran = false;
        BackgroundPool::run([&ran] { ran = true; }).waitForFinished();
        QVERIFY(ran);
        QFuture<int> failing = BackgroundPool::run([]() -> int { throw std::runtime_error("unreadable"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(BackgroundPoolTest)
#include "BackgroundPoolTest.moc"
