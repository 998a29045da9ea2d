/*
 * Runs three text checks over a valid text and over three spoiled copies of it. The data function
 * pairs a check with a valid text and builds four rows from the pair, so a new shape needs one
 * more entry in the list and no new test function. The test function then calls the row's check
 * and compares its answer with the expected one.
 */
#include "model/configuration/DockWidget.h"
#include "model/configuration/WidgetOption.h"
#include "model/faces/ClockFace.h"
#include "model/faces/WeatherFace.h"
#include "model/routines/HabitMath.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using ShapeCheck = std::function<bool(const QString &)>;
Q_DECLARE_METATYPE(ShapeCheck)

// Every shape the model checks a text against holds to its last character: a line break after
// it or a space before it makes another text.
class TextShapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksTheWholeText_data()
    {
        QTest::addColumn<ShapeCheck>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        const QList<std::tuple<const char *, ShapeCheck, QString>> checks {
            { "time zone name", [](const QString &text) { return ClockFaces::zoneNamed(text).has_value(); },
              u"Europe/Berlin"_s },
            { "forecast day", [](const QString &text) { return WeatherFaces::day(text).has_value(); },
              u"2026-03-07"_s },
            // An older habit widget's day, its pieces without zero padding.
            { "habit day",
              [](const QString &text) {
                  // The day counts as readable when a widget holding nothing but this option
                  // yields a completed day; an unreadable one leaves the result empty.
                  DockWidget widget;
                  widget.options.insert(WidgetOption::day, text);
                  return !HabitMath::completed(widget).isEmpty();
              },
              u"2026-3-7"_s },
        };
        for (const auto &[name, check, valid] : checks) {
            // For the forecast day the texts are "2026-03-07", the same with a line feed or a CR
            // LF after it, and " 2026-03-07"; the first alone is taken.
            QTest::addRow("%s", name) << check << valid << true;
            QTest::addRow("%s, line feed after", name) << check << valid + u'\n' << false;
            QTest::addRow("%s, carriage return and line feed after", name)
                << check << valid + u"\r\n"_s << false;
            QTest::addRow("%s, space before", name) << check << u' ' + valid << false;
        }
    }
    void checksTheWholeText()
    {
        QFETCH(ShapeCheck, check);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(check(text), taken);
    }
};

QTEST_GUILESS_MAIN(TextShapesTest)
#include "TextShapesTest.moc"
