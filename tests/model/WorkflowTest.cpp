/*
 * Checks how Workflow turns multi-line text into a list of steps and back: reading trims lines and
 * drops blank ones, and writing joins the steps with newlines.
 */
#include "model/configuration/Workflow.h"

#include <QTest>

class WorkflowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << "" << QStringList() << "";
        QTest::newRow("blank lines and padding") << "a\n\n   \n  b  " << QStringList({ "a", "b" }) << "a\nb";
        QTest::newRow("tabs and no-break spaces")
            << "\t/Applications/Mail\u00a0\n"
            << QStringList({ "/Applications/Mail" }) << "/Applications/Mail";
        // Lines split at \n alone and trimming spares \r, so it remains part of the step;
        // QString::trimmed would remove it.
        QTest::newRow("carriage return stays") << "a\r\nb" << QStringList({ "a\r", "b" }) << "a\r\nb";
    }

    void steps()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(QString, encoded);
        QCOMPARE(Workflow::steps(text), steps);
        QCOMPARE(Workflow::encode(steps), encoded);
        // Encoding a list that was read must give the same list again.
        QCOMPARE(Workflow::steps(Workflow::encode(steps)), steps);
    }

    void encodeDropsEmptySteps()
    {
        QCOMPARE(Workflow::encode({ "", "   " }), QString());
        // A newline inside a step is kept, so "b\nc" would be read back as two steps.
        QCOMPARE(Workflow::encode({ " a ", "b\nc" }), QStringLiteral("a\nb\nc"));
    }
};

QTEST_GUILESS_MAIN(WorkflowTest)
#include "WorkflowTest.moc"
