/*
 * Plays clicks and keys into a ShortcutRecorder and checks its title, its isRecording() state and
 * its recorded signal. A left click begins a recording and puts up the prompt; the keys after it
 * are recorded, refused with a hint, or leave the recorder waiting. The expected Shortcut values
 * pair a key number with a mask of modifiers. QTest runs each private slot as a test, and the one
 * with a _data twin once for each row, so every run has a fresh recorder.
 */
#include "ui/shell/ShortcutRecorder.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class ShortcutRecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsRefusesAndCancels()
    {
        QWidget window;
        auto *recorder = new ShortcutRecorder(false, &window);
        // A window shortcut that must not fire while the recorder waits.
        auto *settings = new QAction(&window);
        settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        window.addAction(settings);
        QSignalSpy triggered(settings, &QAction::triggered);
        window.show();
        window.activateWindow();
        // The action's shortcut works only in an active window. Without this wait, the check that
        // it did not fire could pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Key 49 with the mask 0x0800 shows as Alt+Space, the title Escape has to bring back
        // below.
        recorder->setShortcut({ 49, 0x0800 });
        QCOMPARE(recorder->text(), u"Alt+Space"_s);
        QSignalSpy recorded(recorder, &ShortcutRecorder::recorded);

        // Escape gives back the title shown before the click, whatever modifiers are held.
        QTest::mouseClick(recorder, Qt::LeftButton);
        QCOMPARE(recorder->text(), u"Press shortcut…"_s);
        QTest::keyClick(recorder, Qt::Key_Escape, Qt::ControlModifier);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->text(), u"Alt+Space"_s);

        QTest::mouseClick(recorder, Qt::LeftButton);
        // Shift does not count as a modifier here: the title turns into a hint and the same
        // recording goes on, so the next key needs no new click.
        QTest::keyClick(recorder, Qt::Key_A, Qt::ShiftModifier);
        QCOMPARE(recorder->text(), u"Include Ctrl, Alt or Super"_s);
        QVERIFY(recorder->isRecording());
        // A shortcut of the window's is recorded, not run.
        QTest::keyClick(recorder, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(triggered.size(), 0);
        // One signal after two key presses: the refused Shift+A sent none.
        QCOMPARE(recorded.size(), 1);
        // The extra parentheses keep the macro from splitting the braces at their comma.
        QCOMPARE(recorded.at(0).at(0).value<Shortcut>(), (Shortcut { 43, 0x1000 }));

        QTest::mouseClick(recorder, Qt::LeftButton);
        QTest::keyClick(recorder, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        QCOMPARE(recorded.size(), 2);
        // 0x1900 is 0x1000 for Ctrl, 0x0800 for Alt and 0x0100 for Super.
        QCOMPARE(recorded.at(1).at(0).value<Shortcut>(), (Shortcut { 2, 0x1900 }));
        QCOMPARE(recorder->text(), u"Ctrl+Alt+Super+D"_s);
    }

    // A key that no shortcut can hold is refused like any key when Ctrl, Alt and Super are up; a
    // modifier on its own, or that key with one held, leaves the recorder waiting. The next
    // shortcut is recorded all the same.
    void keysWithoutANameKeepTheRecorderWaiting_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("held");
        QTest::addColumn<QString>("title");
        QTest::newRow("unnamed key alone")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << u"Include Ctrl, Alt or Super"_s;
        QTest::newRow("unnamed key with Shift")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << u"Include Ctrl, Alt or Super"_s;
        QTest::newRow("unnamed key with Ctrl")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"Press shortcut…"_s;
        QTest::newRow("Shift on its own")
            << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"Press shortcut…"_s;
        QTest::newRow("Ctrl on its own")
            << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"Press shortcut…"_s;
    }

    void keysWithoutANameKeepTheRecorderWaiting()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, held);
        QFETCH(QString, title);
        ShortcutRecorder recorder(false);
        QSignalSpy recorded(&recorder, &ShortcutRecorder::recorded);
        QTest::mouseClick(&recorder, Qt::LeftButton);
        // A press without its release, so the title is read while the key is still down.
        QTest::keyPress(&recorder, Qt::Key(key), held);
        QCOMPARE(recorder.text(), title);
        QVERIFY(recorder.isRecording());
        QCOMPARE(recorded.size(), 0);
        // No second click: the recording begun above must still be open to take this.
        QTest::keyClick(&recorder, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorder.text(), u"Ctrl+D"_s);
    }

    void theProfilePrefixShowsTheDigits()
    {
        ShortcutRecorder recorder(true);
        QSignalSpy recorded(&recorder, &ShortcutRecorder::recorded);
        QTest::mouseClick(&recorder, Qt::LeftButton);
        QTest::keyClick(&recorder, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(recorded.size(), 1);
        // The signal carries the key really pressed, 23 for the 5, while the title shows the whole
        // range of digits in its place.
        QCOMPARE(recorded.at(0).at(0).value<Shortcut>(), (Shortcut { 23, 0x1800 }));
        QCOMPARE(recorder.text(), u"Ctrl+Alt+0–9"_s);
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
