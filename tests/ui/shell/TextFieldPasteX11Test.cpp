#include "ui/shell/TextFieldPaste.h"

#include "platform/clipboard/SystemPasteboard.h"
#include "support/Files.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

// Another program owns the clipboard of a virtual X server while the program's fields paste:
// its text goes in, and an owner that never answers holds up nothing, neither a paste nor a
// field's menu. Qt's own wait 5 s for each question on the main thread; the bound below stays
// under that and leaves a busy machine room.
class TextFieldPasteX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pasteboard = std::make_unique<SystemPasteboard>();
        m_paste = std::make_unique<TextFieldPaste>(*m_pasteboard);
        qApp->installEventFilter(m_paste.get());
        m_window = std::make_unique<QWidget>();
        m_line = new QLineEdit(m_window.get());
        m_editor = new QPlainTextEdit(m_window.get());
        m_editor->move(0, 40);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_owner.reset();
        m_window.reset();
        m_paste.reset();
    }

    void pastesTheOwnersText()
    {
        QVERIFY(own(u"Café ☕ — ready"_s));
        QSignalSpy pasted(m_paste.get(), &TextFieldPaste::pasted);
        m_line->setText(u"["_s);
        QTest::keyClick(m_line, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(pasted.wait(10'000));
        QCOMPARE(m_line->text(), u"[Café ☕ — ready"_s);

        QTest::keyClick(m_editor, Qt::Key_Insert, Qt::ShiftModifier);
        QVERIFY(pasted.wait(10'000));
        QCOMPARE(m_editor->toPlainText(), u"Café ☕ — ready"_s);
    }

    // What is selected anywhere goes in with a middle click where the click lands, not at the
    // caret, also when this program selected it.
    void middleClickPastesTheSelection_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("line") << false;
        QTest::newRow("editor") << true;
    }
    void middleClickPastesTheSelection()
    {
        QFETCH(bool, multiLine);
        QGuiApplication::clipboard()->setText(u"selected "_s, QClipboard::Selection);
        QSignalSpy pasted(m_paste.get(), &TextFieldPaste::pasted);
        // Between "one " and "two", the caret at the start.
        QWidget *target = nullptr;
        QPoint at;
        const auto text = [this, multiLine] { return multiLine ? m_editor->toPlainText() : m_line->text(); };
        if (multiLine) {
            m_editor->setPlainText(u"one two"_s);
            m_editor->moveCursor(QTextCursor::Start);
            QTextCursor between(m_editor->document());
            between.setPosition(4);
            target = m_editor->viewport();
            at = m_editor->cursorRect(between).center();
        } else {
            m_line->setText(u"one two"_s);
            m_line->setCursorPosition(0);
            target = m_line;
            at = QPoint(m_line->contentsRect().left() + m_line->textMargins().left() + 2
                            + m_line->fontMetrics().horizontalAdvance(u"one "_s),
                        m_line->height() / 2);
        }
        QTest::mouseClick(target, Qt::MiddleButton, {}, at);
        QVERIFY(pasted.wait(10'000));
        QCOMPARE(text(), u"one selected two"_s);
    }

    void aHungOwnerHoldsNothing()
    {
        QVERIFY(own(u"never given"_s, true));
        QSignalSpy pasted(m_paste.get(), &TextFieldPaste::pasted);
        QElapsedTimer waited;
        waited.start();
        QTest::keyClick(m_line, Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));

        // The field's menu, without asking whether there is text to paste.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), m_line->mapToGlobal(QPoint(5, 5)));
        waited.restart();
        QApplication::sendEvent(m_line, &menuEvent);
        QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        auto *menu = m_line->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList items;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                items.append(action->text().section(u'\t', 0, 0));
            }
        }
        QCOMPARE(items, QStringList({ u"&Undo"_s, u"&Redo"_s, u"Cu&t"_s, u"&Copy"_s, u"&Paste"_s, u"Delete"_s,
                                      u"Select All"_s }));
        menu->close();

        // The reading gives up on its own; nothing goes in.
        QVERIFY(pasted.wait(10'000));
        QCOMPARE(m_line->text(), QString());

        // A field that has no menu of its own gets none.
        QTRY_VERIFY(!m_line->findChild<QMenu *>());
        m_line->setContextMenuPolicy(Qt::NoContextMenu);
        QApplication::sendEvent(m_line, &menuEvent);
        QVERIFY(!m_line->findChild<QMenu *>());
    }

    // A paste is an undo step of its own, as with Qt's own paste in a twin field: Ctrl+Z after it
    // leaves what was typed before, whatever was typed after.
    void aPasteIsAnUndoStepOfItsOwn_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QStringList>("steps");
        const QStringList typedBefore { u"type:typed "_s, u"paste"_s, u"undo"_s, u"undo"_s, u"redo"_s, u"redo"_s };
        const QStringList typedAfter { u"type:typed "_s, u"paste"_s, u"type: more"_s, u"undo"_s, u"undo"_s,
                                       u"undo"_s };
        const QStringList twice { u"type:typed "_s, u"paste"_s, u"paste"_s, u"undo"_s, u"undo"_s, u"undo"_s };
        const QStringList overSelection { u"type:typed words"_s, u"select:6"_s, u"paste"_s, u"undo"_s, u"undo"_s };
        const QStringList atTheStart { u"type:typed"_s, u"home"_s, u"paste"_s, u"type:x"_s, u"undo"_s, u"undo"_s };
        const QStringList intoEmptied { u"type:typed words"_s, u"select all"_s, u"delete"_s, u"paste"_s,
                                        u"undo"_s, u"undo"_s, u"undo"_s, u"redo"_s, u"redo"_s };
        for (const bool multiLine : { false, true }) {
            const char *field = multiLine ? "editor" : "line";
            QTest::addRow("%s, typed before", field) << multiLine << typedBefore;
            QTest::addRow("%s, typed after", field) << multiLine << typedAfter;
            QTest::addRow("%s, twice", field) << multiLine << twice;
            QTest::addRow("%s, over a selection", field) << multiLine << overSelection;
            QTest::addRow("%s, at the start", field) << multiLine << atTheStart;
            QTest::addRow("%s, into a field just emptied", field) << multiLine << intoEmptied;
        }
    }
    void aPasteIsAnUndoStepOfItsOwn()
    {
        QFETCH(bool, multiLine);
        QFETCH(QStringList, steps);
        // This program owns the clipboard, so Qt's own paste in the twin does not wait.
        QGuiApplication::clipboard()->setText(u"pasted"_s);
        QWidget *field = multiLine ? static_cast<QWidget *>(m_editor) : m_line;
        QWidget *twin = multiLine ? static_cast<QWidget *>(new QPlainTextEdit(m_window.get()))
                                  : new QLineEdit(m_window.get());
        twin->move(0, 300);
        twin->show();
        const auto text = [](QWidget *widget) {
            auto *line = qobject_cast<QLineEdit *>(widget);
            return line ? line->text() : static_cast<QPlainTextEdit *>(widget)->toPlainText();
        };
        QSignalSpy pasted(m_paste.get(), &TextFieldPaste::pasted);
        for (const QString &step : std::as_const(steps)) {
            const QString argument = step.section(u':', 1);
            for (QWidget *widget : { field, twin }) {
                if (step.startsWith(u"type:"_s)) {
                    QTest::keyClicks(widget, argument);
                } else if (step == u"paste"_s && widget == field) {
                    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
                    QVERIFY(pasted.wait(10'000));
                } else if (step == u"paste"_s) {
                    QMetaObject::invokeMethod(widget, "paste");
                } else if (step == u"undo"_s) {
                    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
                } else if (step == u"redo"_s) {
                    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                } else if (step == u"home"_s) {
                    QTest::keyClick(widget, Qt::Key_Home);
                } else if (step == u"select all"_s) {
                    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
                } else if (step == u"delete"_s) {
                    QTest::keyClick(widget, Qt::Key_Delete);
                } else if (step.startsWith(u"select:"_s)) {
                    // The last characters, selected from the end backwards.
                    for (int count = argument.toInt(); count > 0; --count) {
                        QTest::keyClick(widget, Qt::Key_Left, Qt::ShiftModifier);
                    }
                }
            }
            QVERIFY2(text(field) == text(twin),
                     qPrintable(step + u": ["_s + text(field) + u"] against ["_s + text(twin) + u']'));
        }
    }

    // A text far longer than a line edit holds is refused, with a sentence saying so. An editor
    // takes one longer than that, over several turns of the event loop and as one undo step,
    // telling of the change once, and refuses one longer than a note is kept.
    void aLongTextIsTakenOrRefused_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("taken");
        QTest::newRow("line, 5 MiB") << false << qsizetype(5 << 20) << false;
        QTest::newRow("editor, 5 MiB") << true << qsizetype(5 << 20) << true;
        QTest::newRow("editor, 9 MiB") << true << qsizetype(9 << 20) << false;
    }
    void aLongTextIsTakenOrRefused()
    {
        QFETCH(bool, multiLine);
        QFETCH(qsizetype, length);
        QFETCH(bool, taken);
        QString text;
        text.reserve(length);
        for (int line = 1; text.size() < length; ++line) {
            text += u"Line %1 of a long log, with words enough to wrap in a narrow editor.\n"_s.arg(line);
        }
        text.truncate(length);
        QVERIFY(own(text));
        QWidget *field = multiLine ? static_cast<QWidget *>(m_editor) : m_line;
        const auto fieldText = [this, multiLine] { return multiLine ? m_editor->toPlainText() : m_line->text(); };
        QTest::keyClicks(field, u"typed "_s);

        // Turns of the event loop while the text goes in, counted by a timer due at each; held
        // by the handlers, which a change after a failed check may still reach.
        struct Turns
        {
            int count = 0;
            int atFirstChange = -1;
            int atLastChange = -1;
        };
        const auto turns = std::make_shared<Turns>();
        QTimer turn;
        connect(&turn, &QTimer::timeout, this, [turns] { ++turns->count; });
        connect(m_editor->document(), &QTextDocument::contentsChanged, &turn, [turns] {
            if (turns->atFirstChange < 0) {
                turns->atFirstChange = turns->count;
            }
            turns->atLastChange = turns->count;
        });
        QSignalSpy told(m_editor, &QPlainTextEdit::textChanged);
        QSignalSpy pasted(m_paste.get(), &TextFieldPaste::pasted);
        QSignalSpy refused(m_paste.get(), &TextFieldPaste::refused);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        turn.start(0);
        QVERIFY(pasted.wait(60'000));
        if (!taken) {
            QCOMPARE(fieldText(), u"typed "_s);
            QCOMPARE(refused.size(), 1);
            QCOMPARE(refused.at(0).at(0).toString(),
                     u"The copied text is too long to paste here; copy a shorter part of it."_s);
            return;
        }
        QVERIFY(refused.isEmpty());
        QVERIFY(fieldText() == u"typed "_s + text);
        QVERIFY(turns->atLastChange > turns->atFirstChange);
        QCOMPARE(told.size(), 1);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fieldText(), u"typed "_s);
    }

private:
    // Starts another program that owns the clipboard with the text, and waits until it says so.
    bool own(const QString &text, bool hang = false)
    {
        const QString path = m_folder.filePath(u"text"_s);
        if (!writeFile(path, text.toUtf8())) {
            return false;
        }
        m_owner = std::make_unique<QProcess>();
        m_owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments { u"text/plain"_s, path };
        if (hang) {
            arguments.prepend(u"--hang"_s);
        }
        m_owner->start(QStringLiteral(HALVORN_CLIPBOARD_OWNER), arguments);
        return m_owner->waitForStarted() && m_owner->waitForReadyRead(10'000);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<SystemPasteboard> m_pasteboard;
    std::unique_ptr<TextFieldPaste> m_paste;
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    std::unique_ptr<QProcess> m_owner;
};

QTEST_MAIN(TextFieldPasteX11Test)
#include "TextFieldPasteX11Test.moc"
