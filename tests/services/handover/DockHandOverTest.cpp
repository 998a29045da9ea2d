#include "services/handover/DockHandOver.h"

#include "support/MetaTypes.h"
#include "support/PreferencesProbe.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The hand-over on its worker thread, before the layer of our own standing in for a desktop's
// settings service that stops answering and answers again.
class DockHandOverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Layouts chosen one after another while the service does not answer: once it answers, the
    // last one chosen is the one in place, also when it is the one in place before.
    void theLastChoiceWinsOnceTheServiceAnswers_data()
    {
        QTest::addColumn<QList<DockLayout>>("chosen");
        QTest::newRow("fixed, then replace again") << QList { DockLayout::fixed, DockLayout::replace };
        QTest::newRow("fixed") << QList { DockLayout::fixed };
        QTest::newRow("fixed, replace, fixed")
            << QList { DockLayout::fixed, DockLayout::replace, DockLayout::fixed };
        QTest::newRow("swap, then replace again") << QList { DockLayout::swap, DockLayout::replace };
        QTest::newRow("swap") << QList { DockLayout::swap };
    }
    void theLastChoiceWinsOnceTheServiceAnswers()
    {
        QFETCH(QList<DockLayout>, chosen);
        QTemporaryDir folder;
        StoppableDockPreferences preferences(folder.filePath("own"));
        DockHandOver handOver(folder.path(), preferences);
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        handOver.apply(DockLayout::replace);
        QTRY_VERIFY(handOver.isSettled() && applied.size() == 1);
        QCOMPARE(handOver.current(), std::optional(DockLayout::replace));

        preferences.stopped = true;
        for (const DockLayout layout : chosen) {
            handOver.apply(layout);
            QTRY_VERIFY(handOver.isSettled());
        }
        QVERIFY(handOver.waitingFor());

        preferences.stopped = false;
        const auto retried = [&] {
            handOver.retry();
            return handOver.isSettled() && !handOver.waitingFor();
        };
        QTRY_VERIFY(retried());
        const DockLayout last = chosen.last();
        QCOMPARE(handOver.current(), std::optional(last));
        QVERIFY(applied.last().at(0).value<DockLayout>() == last);
        QCOMPARE(applied.last().at(1).value<std::optional<QString>>(), std::nullopt);
        // What the desktop dock holds is what that layout asks of it.
        const bool handsOver = last != DockLayout::fixed;
        QCOMPARE(preferences.read(DockPreferenceAccess::autohideKey),
                 handsOver ? std::optional(QVariant(true)) : std::nullopt);
        QCOMPARE(preferences.read(DockPreferenceAccess::delayKey),
                 handsOver ? std::optional(QVariant(last == DockLayout::swap ? 0.0 : 1000.0)) : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(DockHandOverTest)
#include "DockHandOverTest.moc"
