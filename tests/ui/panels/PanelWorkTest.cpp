#include "ui/panels/sections/PanelWork.h"

#include <QTest>
#include <algorithm>
#include <sys/resource.h>

// The panels' work yields the core to the main thread: a picture decoded or artwork drawn there
// must not take turns with the window waiting for it.
class PanelWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workRunsBehindTheMainThread()
    {
        const int main = ::getpriority(PRIO_PROCESS, 0);
        // Both threads of the pool, each asked more than once.
        QList<QFuture<int>> runs;
        for (int run = 0; run < 6; ++run) {
            runs.append(PanelWork::run([] {
                QThread::msleep(20);
                return ::getpriority(PRIO_PROCESS, 0);
            }));
        }
        for (QFuture<int> &run : runs) {
            run.waitForFinished();
            QCOMPARE(run.result(), std::min(main + 10, 19));
        }
        QCOMPARE(::getpriority(PRIO_PROCESS, 0), main);
    }
};

QTEST_GUILESS_MAIN(PanelWorkTest)
#include "PanelWorkTest.moc"
