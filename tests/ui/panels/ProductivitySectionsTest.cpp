#include "model/common/DisplayText.h"
#include "model/routines/HabitMath.h"
#include "model/time/DateFormatterCache.h"
#include "support/InkColumns.h"
#include "support/LaidOutText.h"
#include "support/MemoryPasteboard.h"
#include "support/OpenedPanel.h"
#include "support/PaintRecorder.h"
#include "support/PlainTextCalls.h"
#include "support/TestStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/HabitHistory.h"
#include "ui/panels/sections/HabitSection.h"
#include "ui/panels/sections/NotesSection.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/TimerSection.h"
#include "ui/panels/sections/TodoList.h"
#include "ui/panels/sections/TodoSection.h"
#include "ui/panels/sections/WaterSection.h"
#include "ui/shell/TextFieldPaste.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <malloc.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// 7 March 2026, mid-morning local time.
const QDateTime today(QDate(2026, 3, 7), QTime(10, 30));

// A store with one widget of the kind, its panel and the panel's section.
template<typename Section>
struct OpenedProductivity : OpenedPanel
{
    explicit OpenedProductivity(const QString &kind, const QMap<QString, QString> &options = {})
        : OpenedPanel(kind, options, [](AppStore &store) { store.setFrozenDate(today); })
    {
    }
    Section &section() const { return OpenedPanel::section<Section>(); }
};

// The text a to-do row draws for its task (its placeholder when empty), scrolled into view.
PaintRecorder::Mark drawnTask(TodoList &list, int row)
{
    list.scrollTo(list.model()->index(row, 0));
    // The panel's layout gives the list its height once events are handled.
    QTest::qWaitFor([&] { return list.viewport()->rect().contains(list.rowRect(row)); }, 2000);
    const QRect text = list.partRect(row, TodoList::text);
    PaintRecorder recorder(list.viewport()->size());
    QPainter painter(&recorder);
    list.viewport()->render(&painter);
    painter.end();
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        if (mark.kind == PaintRecorder::Mark::Kind::text && text.contains(mark.rect.center().toPoint())) {
            return mark;
        }
    }
    return {};
}

// A click on a part of a to-do row, where the pointer finds it.
void clickPart(TodoList &list, int row, TodoList::Part part)
{
    list.scrollTo(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.partRect(row, part).center());
}

QPushButton *buttonTitled(QWidget &parent, const QString &text)
{
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Counts the changes of every document of an editor, also of those it makes meanwhile (an editor
// may go on in a fresh one), from the turn of the event loop after it made them.
class DocumentChanges : public QObject
{
public:
    explicit DocumentChanges(QPlainTextEdit &editor)
    {
        for (QTextDocument *document : editor.findChildren<QTextDocument *>()) {
            follow(*document);
        }
        editor.installEventFilter(this);
    }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // Not made whole yet.
            const QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto *document = qobject_cast<QTextDocument *>(child.data())) {
                        follow(*document);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    void follow(QTextDocument &document)
    {
        connect(&document, &QTextDocument::contentsChanged, this, [this] { ++m_count; });
    }

    int m_count = 0;
};

} // namespace

class ProductivitySectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notesWriteEveryEdit();
    void notesTakeALongPasteAsOneEdit();
    void notesPasteAndUndoWithoutTakingTextOut_data();
    void notesPasteAndUndoWithoutTakingTextOut();
    void notesEditALongNoteWithoutCopyingIt();
    void notesEditTheirWholeTextAsOneStep_data();
    void notesEditTheirWholeTextAsOneStep();
    void notesUndoAndRedoAcrossWholeEdits();
    void notesMenuEditsActAsTheirKeys_data();
    void notesMenuEditsActAsTheirKeys();
    void notesKeepWhatTheEditorHolds_data();
    void notesKeepWhatTheEditorHolds();
    void notesCopyTheirPlainText_data();
    void notesCopyTheirPlainText();
    void notesEditorSitsOnAFaintWash_data();
    void notesEditorSitsOnAFaintWash();
    void waterCountsToday_data();
    void waterCountsToday();
    void waterButtons();
    void wholeNumbersStayInRange_data();
    void wholeNumbersStayInRange();
    void habitToggleRestoresHistory();
    void habitKeepsTheNewestDays();
    void habitHistoryShowsTheLastSevenDays_data();
    void habitHistoryShowsTheLastSevenDays();
    void habitMarksAreOfTheTextsSize();
    void todosAddTrimmedText();
    void todosEditInPlace();
    void todosBuildOnlyTheRowsInView();
    void todoTextColours_data();
    void todoTextColours();
    void todosShowTheStartOfALongTask();
    void todosServeTheKeyboardAndScreenReaders();
    void todoMarksAreOfTheTextsSize();
    void todoRowsFollowTheList_data();
    void todoRowsFollowTheList();
    void timerDuration_data();
    void timerDuration();
    void timerShowsItsKind();
    void timerSkipsAPhase();
};

void ProductivitySectionsTest::notesWriteEveryEdit()
{
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s);
    QPlainTextEdit *editor = notes.section().editor();
    QCOMPARE(editor->toPlainText(), QString());
    QVERIFY(!notes.widget().options.contains(u"text"_s));

    QTest::keyClicks(editor, u"a"_s);
    QCOMPARE(notes.option(u"text"_s), u"a"_s);
    QTest::keyClicks(editor, u"b"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"c"_s);
    QCOMPARE(notes.option(u"text"_s), u"ab\nc"_s);

    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QVERIFY(notes.widget().options.contains(u"text"_s));
    QCOMPARE(notes.option(u"text"_s), QString());

    // A change made elsewhere reaches the editor, also back to what was typed here before.
    QTest::keyClicks(editor, u"typed"_s);
    notes.store->set(notes.id, u"text"_s, u"from the dock"_s);
    QCOMPARE(editor->toPlainText(), u"from the dock"_s);
    notes.store->set(notes.id, u"text"_s, u"typed"_s);
    QCOMPARE(editor->toPlainText(), u"typed"_s);
}

// A paste far longer than a piece goes into the editor over several turns of the event loop,
// and the note takes it as one edit: one write of its whole text, where a write for each piece
// read the growing note out of the editor again each time.
void ProductivitySectionsTest::notesTakeALongPasteAsOneEdit()
{
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s);
    QPlainTextEdit *editor = notes.section().editor();
    QTest::keyClicks(editor, u"typed "_s);
    QString text;
    for (int line = 1; text.size() < 1'000'000; ++line) {
        text += u"Line %1 of a long log pasted into a note.\n"_s.arg(line);
    }
    MemoryPasteboard pasteboard;
    pasteboard.copyText(text);
    TextFieldPaste paste(pasteboard);
    QSignalSpy pasted(&paste, &TextFieldPaste::pasted);
    QSignalSpy written(notes.store, &AppStore::configChanged);

    const DocumentChanges pieces(*editor);
    paste.paste(editor);
    QVERIFY(pasted.wait(30'000));
    QVERIFY(pieces.count() > 2);
    QCOMPARE(written.size(), 1);
    QVERIFY(notes.option(u"text"_s) == u"typed "_s + text);
}

// A long paste into an empty or short note, or a paste over the whole of a long one or over a long
// part of it longer than what it leaves, takes no text out of the editor's document, nor does its
// undo: a document takes a long text out a step for each line. The caret ends after the paste.
// Undo brings back the very text before the paste, and redo the paste, each saved; the paste
// itself is saved once. A paste beside a long text, or a short one beside a short text, goes in
// as any edit does.
void ProductivitySectionsTest::notesPasteAndUndoWithoutTakingTextOut_data()
{
    QString longNote;
    for (int line = 1; longNote.size() < 200'000; ++line) {
        longNote += u"Line %1 of a long note.\n"_s.arg(line);
    }
    QString longPaste;
    for (int line = 1; longPaste.size() < 300'000; ++line) {
        longPaste += u"Line %1 of a long log pasted into a note.\n"_s.arg(line);
    }
    // Long on both sides of a longer part of it.
    QString longerNote;
    for (int line = 1; longerNote.size() < 600'000; ++line) {
        longerNote += u"Line %1 of a longer note.\n"_s.arg(line);
    }
    const int middle = int(longerNote.indexOf(u'\n', 140'000)) + 1;
    const int middleLength = int(longerNote.indexOf(u'\n', 460'000)) + 1 - middle;
    QTest::addColumn<QString>("note");
    // The selection pasted over: where it starts, and its length.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("pasted");
    // What a paste and its undo take out when it goes in as any edit does; nothing otherwise.
    QTest::addColumn<bool>("asAnyEdit");
    const auto atEnd = [](const QString &text) { return int(text.size()); };
    QTest::newRow("a long paste into an empty note") << QString() << 0 << 0 << longPaste << false;
    QTest::newRow("a long paste after a short note") << u"typed "_s << 6 << 0 << longPaste << false;
    QTest::newRow("a long paste over the whole of a long note")
        << longNote << 0 << atEnd(longNote) << longPaste << false;
    QTest::newRow("a short paste over the whole of a long note")
        << longNote << 0 << atEnd(longNote) << u"short"_s << false;
    QTest::newRow("a long paste over a long part of a long note")
        << longerNote << middle << middleLength << longPaste << false;
    QTest::newRow("a short paste over a long part of a long note")
        << longerNote << middle << middleLength << u"short"_s << false;
    QTest::newRow("a long paste after a long note") << longNote << atEnd(longNote) << 0 << longPaste << true;
    QTest::newRow("a short paste after a short note") << u"typed "_s << 6 << 0 << u"short"_s << true;
}

void ProductivitySectionsTest::notesPasteAndUndoWithoutTakingTextOut()
{
    QFETCH(QString, note);
    QFETCH(int, from);
    QFETCH(int, selected);
    QFETCH(QString, pasted);
    QFETCH(bool, asAnyEdit);
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, note } });
    QPlainTextEdit *editor = notes.section().editor();
    if (from == 0 && selected == note.size()) {
        QTest::keySequence(editor, QKeySequence::SelectAll);
    } else {
        QTextCursor selection = editor->textCursor();
        selection.setPosition(from);
        selection.setPosition(from + selected, QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);
    }
    const QString after = QString(note).replace(from, selected, pasted);
    const int caret = from + int(pasted.size());
    MemoryPasteboard pasteboard;
    pasteboard.copyText(pasted);
    TextFieldPaste paste(pasteboard);
    QSignalSpy pastedSpy(&paste, &TextFieldPaste::pasted);
    QSignalSpy written(notes.store, &AppStore::configChanged);
    // The characters the shown document takes out while `edit` runs.
    const auto takenOut = [editor](const std::function<void()> &edit) {
        QSignalSpy changes(editor->document(), &QTextDocument::contentsChange);
        edit();
        qsizetype removed = 0;
        for (const QList<QVariant> &change : std::as_const(changes)) {
            removed += change.at(1).toInt();
        }
        return removed;
    };

    const qsizetype pasteTookOut = takenOut([&] {
        paste.paste(editor);
        QVERIFY(pastedSpy.wait(30'000));
    });
    QCOMPARE(pasteTookOut, 0);
    QVERIFY(editor->toPlainText() == after);
    QVERIFY(notes.option(u"text"_s) == after);
    QCOMPARE(written.size(), 1);
    QCOMPARE(editor->textCursor().position(), caret);

    const qsizetype undoTookOut = takenOut([&] { QTest::keySequence(editor, QKeySequence::Undo); });
    QVERIFY2(asAnyEdit ? undoTookOut >= pasted.size() : undoTookOut == 0,
             qPrintable(u"%1 characters taken out"_s.arg(undoTookOut)));
    QVERIFY(editor->toPlainText() == note);
    QVERIFY(notes.option(u"text"_s) == note);
    // Redo turns to the document of the paste, which lays it out anew: its lines have their
    // layouts from when they went in, where the turn made one for each line (hundreds of bytes
    // of the heap a line, against a few kilobytes for the turn itself).
    const size_t heapBefore = mallinfo2().uordblks;
    QTest::keySequence(editor, QKeySequence::Redo);
    const qint64 heapGrowth = qint64(mallinfo2().uordblks) - qint64(heapBefore);
    if (!asAnyEdit) {
        const qsizetype lines = after.count(u'\n');
        QVERIFY2(heapGrowth < 4096 + lines * 8,
                 qPrintable(u"the heap grew by %1 bytes for %2 lines"_s.arg(heapGrowth).arg(lines)));
    }
    QVERIFY(editor->toPlainText() == after);
    QVERIFY(notes.option(u"text"_s) == after);
    // Typing goes on after the paste, and undo takes that back first (Qt's undo joins a short
    // paste and the typing right after it).
    QTextCursor end = editor->textCursor();
    end.setPosition(caret);
    editor->setTextCursor(end);
    QTest::keyClicks(editor, u"!"_s);
    QVERIFY(notes.option(u"text"_s) == QString(after).insert(caret, u"!"_s));
    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(notes.option(u"text"_s) == (asAnyEdit && pasted.size() < 10 ? note : after));
}

// Typing into a long note, selecting all of it and deleting it, and undoing that, never copies the
// whole note out of the editor's document, whose cost grows with the note, yet the note written
// is the editor's text.
void ProductivitySectionsTest::notesEditALongNoteWithoutCopyingIt()
{
    QString text;
    for (int line = 1; text.size() < 500'000; ++line) {
        text += u"Line %1 of a long note.\n"_s.arg(line);
    }
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, text } });
    QPlainTextEdit *editor = notes.section().editor();
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);

    const qint64 before = PlainTextCalls::onMainThread();
    QTest::keyClicks(editor, u"end"_s);
    const QString typed = notes.option(u"text"_s);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    const QString deleted = notes.option(u"text"_s);
    editor->undo();
    const qint64 copies = PlainTextCalls::onMainThread() - before;

    QVERIFY2(copies == 0, qPrintable(u"%1 copies of the whole note"_s.arg(copies)));
    QVERIFY(typed == text + u"end"_s);
    QCOMPARE(deleted, QString());
    QVERIFY(notes.option(u"text"_s) == text + u"end"_s);
}

// Selecting all of a note and deleting, cutting or typing over it is one step, which undo takes
// back to the very text and redo takes again, each saved. The document never takes the whole text
// out, which costs it a step for each line and readers of the screen a string as long as the
// note; a part of the text goes as it always did.
void ProductivitySectionsTest::notesEditTheirWholeTextAsOneStep_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("composed");
    QTest::addColumn<bool>("whole");
    // The text after the edit; for a part, what follows the first line.
    QTest::addColumn<QString>("after");
    QTest::newRow("deleted") << QKeySequence(Qt::Key_Delete) << QString() << false << true << QString();
    QTest::newRow("taken back") << QKeySequence(Qt::Key_Backspace) << QString() << false << true << QString();
    QTest::newRow("deleted to the end of a word")
        << QKeySequence(QKeySequence::DeleteEndOfWord) << QString() << false << true << QString();
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << QString() << false << true << QString();
    QTest::newRow("typed over") << QKeySequence() << u"new text"_s << false << true << u"new text"_s;
    QTest::newRow("written over through an input method")
        << QKeySequence() << u"\u00e9t\u00e9"_s << true << true << u"\u00e9t\u00e9"_s;
    QTest::newRow("a line break typed over")
        << QKeySequence(Qt::Key_Return) << QString() << false << true << u"\n"_s;
    QTest::newRow("its first line deleted")
        << QKeySequence(Qt::Key_Delete) << QString() << false << false << QString();
}

void ProductivitySectionsTest::notesEditTheirWholeTextAsOneStep()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typed);
    QFETCH(bool, composed);
    QFETCH(bool, whole);
    QFETCH(QString, after);
    QString text;
    for (int line = 1; line <= 2000; ++line) {
        text += u"Line %1 of a note.\n"_s.arg(line);
    }
    if (!whole) {
        after = text.sliced(text.indexOf(u'\n') + 1);
    }
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, text } });
    QPlainTextEdit *editor = notes.section().editor();
    if (whole) {
        QTest::keySequence(editor, QKeySequence::SelectAll);
    } else {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(int(text.indexOf(u'\n') + 1), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    const qsizetype selected = editor->textCursor().selectedText().size();
    QSignalSpy changes(editor->document(), &QTextDocument::contentsChange);

    if (composed) {
        QInputMethodEvent input;
        input.setCommitString(typed);
        QApplication::sendEvent(editor, &input);
    } else if (typed.isEmpty()) {
        QTest::keySequence(editor, keys);
    } else {
        QTest::keyClicks(editor, typed);
    }
    qsizetype takenOut = 0;
    for (const QList<QVariant> &change : std::as_const(changes)) {
        takenOut += change.at(1).toInt();
    }
    QCOMPARE(takenOut, whole ? 0 : selected);
    QVERIFY(editor->toPlainText() == after);
    QVERIFY(notes.option(u"text"_s) == after);
    if (keys == QKeySequence(QKeySequence::Cut)) {
        QVERIFY(QGuiApplication::clipboard()->text() == text);
    }

    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(editor->toPlainText() == text);
    QVERIFY(notes.option(u"text"_s) == text);
    QTest::keySequence(editor, QKeySequence::Redo);
    QVERIFY(editor->toPlainText() == after);
    QVERIFY(notes.option(u"text"_s) == after);
    // As the editor's menu undoes.
    editor->undo();
    QVERIFY(editor->toPlainText() == text);
    QVERIFY(notes.option(u"text"_s) == text);
}

void ProductivitySectionsTest::notesMenuEditsActAsTheirKeys_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Delete") << u"Delete"_s;
    QTest::newRow("Cut") << u"Cu&t"_s;
}

// The editor's menu deletes or cuts the whole text as its keys do: the whole note at once, and
// undo brings it back.
void ProductivitySectionsTest::notesMenuEditsActAsTheirKeys()
{
    QFETCH(QString, item);
    QString text;
    for (int line = 1; line <= 2000; ++line) {
        text += u"Line %1 of a note.\n"_s.arg(line);
    }
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, text } });
    QPlainTextEdit *editor = notes.section().editor();
    MemoryPasteboard pasteboard;
    TextFieldPaste paste(pasteboard);
    qApp->installEventFilter(&paste);
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QSignalSpy changes(editor->document(), &QTextDocument::contentsChange);

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor->viewport(), &menuEvent);
    auto *menu = editor->findChild<QMenu *>();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    const auto action = std::find_if(actions.cbegin(), actions.cend(), [&](const QAction *candidate) {
        return candidate->text().section(u'\t', 0, 0) == item;
    });
    QVERIFY(action != actions.cend());
    QVERIFY((*action)->isEnabled());
    (*action)->trigger();
    menu->close();

    qsizetype takenOut = 0;
    for (const QList<QVariant> &change : std::as_const(changes)) {
        takenOut += change.at(1).toInt();
    }
    QCOMPARE(takenOut, 0);
    QVERIFY(editor->toPlainText().isEmpty());
    QVERIFY(notes.option(u"text"_s).isEmpty());
    if (item == u"Cu&t"_s) {
        QVERIFY(QGuiApplication::clipboard()->text() == text);
    }
    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(editor->toPlainText() == text);
    QVERIFY(notes.option(u"text"_s) == text);
}

// Whole edits one after another undo and redo in order through every text between them; typing
// after an undo ends what redo could bring back, as any edit does, and a text set from elsewhere
// ends what undo could. A whole text kept for undo goes once nothing can bring it back.
void ProductivitySectionsTest::notesUndoAndRedoAcrossWholeEdits()
{
    const QString text = u"first line\nsecond line"_s;
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, text } });
    QPlainTextEdit *editor = notes.section().editor();
    const auto shows = [&](const QString &expected) {
        return editor->toPlainText() == expected && notes.option(u"text"_s) == expected;
    };
    const auto kept
        = [editor] { return editor->findChildren<QTextDocument *>(Qt::FindDirectChildrenOnly).size(); };

    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, u"ab"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(shows(u"ab\n"_s));
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, u"z"_s);
    QVERIFY(shows(u"z"_s));

    const QStringList steps { u"z"_s, QString(), u"ab\n"_s, u"ab"_s, text };
    for (qsizetype step = 1; step < steps.size(); ++step) {
        QTest::keySequence(editor, QKeySequence::Undo);
        QVERIFY2(shows(steps.at(step)), qPrintable(editor->toPlainText()));
    }
    QVERIFY(!editor->document()->isUndoAvailable());
    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(shows(text));
    for (qsizetype step = steps.size() - 2; step >= 0; --step) {
        QTest::keySequence(editor, QKeySequence::Redo);
        QVERIFY2(shows(steps.at(step)), qPrintable(editor->toPlainText()));
    }
    QVERIFY(!editor->document()->isRedoAvailable());

    // Typed after two undos, at the end of the text brought back.
    QTest::keySequence(editor, QKeySequence::Undo);
    QTest::keySequence(editor, QKeySequence::Undo);
    QCOMPARE(kept(), 3);
    QTest::keyClicks(editor, u"!"_s);
    QVERIFY(shows(u"ab\n!"_s));
    QVERIFY(!editor->document()->isRedoAvailable());
    QCOMPARE(kept(), 2);
    QTest::keySequence(editor, QKeySequence::Redo);
    QVERIFY(shows(u"ab\n!"_s));
    QTest::keySequence(editor, QKeySequence::Undo);
    QTest::keySequence(editor, QKeySequence::Undo);
    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(shows(text));

    QTest::keySequence(editor, QKeySequence::Redo);
    notes.store->set(notes.id, u"text"_s, u"from the dock"_s);
    QVERIFY(shows(u"from the dock"_s));
    QVERIFY(!editor->document()->isUndoAvailable());
    QCOMPARE(kept(), 1);
    QTest::keySequence(editor, QKeySequence::Undo);
    QVERIFY(shows(u"from the dock"_s));
}

// Whatever the edit, the note keeps the editor's text as plain text reads it: a line break
// between lines, a no-break space as a space.
void ProductivitySectionsTest::notesKeepWhatTheEditorHolds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("typed at the end") << u"type"_s;
    QTest::newRow("typed at the start") << u"type at start"_s;
    QTest::newRow("a new line in the middle") << u"return"_s;
    QTest::newRow("a selection replaced") << u"replace"_s;
    QTest::newRow("a selection deleted") << u"delete"_s;
    QTest::newRow("all deleted") << u"delete all"_s;
    QTest::newRow("undone") << u"undo"_s;
    QTest::newRow("undone and redone") << u"redo"_s;
    QTest::newRow("lines ending in CR LF and a no-break space inserted") << u"insert"_s;
    QTest::newRow("changed elsewhere, then typed") << u"elsewhere"_s;
}

void ProductivitySectionsTest::notesKeepWhatTheEditorHolds()
{
    QFETCH(QString, edit);
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s,
                                           { { u"text"_s, u"one two\nthree\u00a0four\n\nfive"_s } });
    QPlainTextEdit *editor = notes.section().editor();
    QTextCursor cursor = editor->textCursor();
    const auto select = [&](int from, int to) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    };
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    if (edit == "type"_L1) {
        QTest::keyClicks(editor, u"six"_s);
    } else if (edit == "type at start"_L1) {
        select(0, 0);
        QTest::keyClicks(editor, u"zero "_s);
    } else if (edit == "return"_L1) {
        select(3, 3);
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (edit == "replace"_L1) {
        select(4, 12);
        QTest::keyClicks(editor, u"2"_s);
    } else if (edit == "delete"_L1) {
        select(6, 16);
        QTest::keyClick(editor, Qt::Key_Delete);
    } else if (edit == "delete all"_L1) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
    } else if (edit == "undo"_L1 || edit == "redo"_L1) {
        QTest::keyClicks(editor, u" six"_s);
        select(0, 7);
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->undo();
        if (edit == "redo"_L1) {
            editor->redo();
        }
    } else if (edit == "insert"_L1) {
        select(8, 8);
        editor->insertPlainText(u"a\r\nb\u00a0c\u2029d"_s);
    } else if (edit == "elsewhere"_L1) {
        notes.store->set(notes.id, u"text"_s, u"from the dock\u00a0tile"_s);
        QTest::keyClicks(editor, u"!"_s);
    }
    QCOMPARE(notes.option(u"text"_s), editor->toPlainText());
}

// Copying from a note gives its plain text alone, line breaks as they are and a no-break space
// as a space, as plain text reads it.
void ProductivitySectionsTest::notesCopyTheirPlainText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    QTest::newRow("all") << 0 << -1 << u"first\nsecond line"_s;
    QTest::newRow("across a line break") << 3 << 9 << u"st\nsec"_s;
}

void ProductivitySectionsTest::notesCopyTheirPlainText()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, copied);
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s, { { u"text"_s, u"first\nsecond\u00a0line"_s } });
    QPlainTextEdit *editor = notes.section().editor();
    if (to < 0) {
        editor->selectAll();
    } else {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    editor->copy();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList { u"text/plain"_s });
    QCOMPARE(data->text(), copied);
}

void ProductivitySectionsTest::notesEditorSitsOnAFaintWash_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// Behind the editor lies a 4 % wash of the text's colour: white on a dark panel, black on a
// light one, where a white wash would not show.
void ProductivitySectionsTest::notesEditorSitsOnAFaintWash()
{
    QFETCH(ColorScheme, scheme);
    OpenedProductivity<NotesSection> notes(u"scratchNote"_s);
    WidgetPanel &panel = *notes.panel;
    const QImage picture = captureOffscreen(panel, WidgetPanel::panelWidth, 520, 1, scheme, 0ms, true)
                               .convertToFormat(QImage::Format_RGB32);
    const QPlainTextEdit *editor = notes.section().editor();
    // Inside the editor, clear of its rounded corners and of any text.
    const QPoint inside = editor->mapTo(&panel, QPoint(editor->width() - 20, editor->height() - 20));

    QImage expected(1, 1, QImage::Format_RGB32);
    expected.fill(ThemeColor::canvas().resolve(scheme));
    {
        QPainter painter(&expected);
        QColor wash = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
        wash.setAlphaF(0.04f);
        painter.fillRect(QRect(0, 0, 1, 1), wash);
    }
    QCOMPARE(picture.pixelColor(inside), expected.pixelColor(0, 0));
}

void ProductivitySectionsTest::waterCountsToday_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("glasses");
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("fill");

    QTest::newRow("three of eight") << u"2026-3-7"_s << u"3"_s << QString() << u"3 / 8 glasses"_s << 3.0 / 8;
    QTest::newRow("yesterday's count") << u"2026-3-6"_s << u"5"_s << QString() << u"0 / 8 glasses"_s << 0.0;
    QTest::newRow("padded day is another day")
        << u"2026-03-07"_s << u"5"_s << QString() << u"0 / 8 glasses"_s << 0.0;
    QTest::newRow("over the goal") << u"2026-3-7"_s << u"10"_s << u"8"_s << u"10 / 8 glasses"_s << 1.0;
    QTest::newRow("fractional goal") << u"2026-3-7"_s << u"4"_s << u"8.5"_s << u"4 / 8 glasses"_s << 4 / 8.5;
    QTest::newRow("a goal of one glass") << u"2026-3-7"_s << u"0"_s << u"1"_s << u"0 / 1 glass"_s << 0.0;
    QTest::newRow("zero goal divides by one")
        << u"2026-3-7"_s << u"0"_s << u"0"_s << u"0 / 0 glasses"_s << 0.0;
    // The largest numbers the configuration takes.
    QTest::newRow("huge count") << u"2026-3-7"_s << u"999999999999"_s << QString()
                                << u"999999999999 / 8 glasses"_s << 1.0;
    QTest::newRow("huge goal") << u"2026-3-7"_s << u"1"_s << u"999999999999.5"_s
                               << u"1 / 999999999999 glasses"_s << 1 / 999999999999.5;
}

void ProductivitySectionsTest::waterCountsToday()
{
    QFETCH(QString, day);
    QFETCH(QString, glasses);
    QFETCH(QString, goal);
    QFETCH(QString, line);
    QFETCH(double, fill);
    QMap<QString, QString> options { { u"day"_s, day }, { u"glasses"_s, glasses } };
    if (!goal.isEmpty()) {
        options.insert(u"goal"_s, goal);
    }
    OpenedProductivity<WaterSection> water(u"drinkWater"_s, options);
    QCOMPARE(water.section().countLabel()->text(), line);
    QCOMPARE(water.section().bar()->value(), fill);
}

void ProductivitySectionsTest::waterButtons()
{
    OpenedProductivity<WaterSection> water(u"drinkWater"_s,
                                           { { u"day"_s, u"2026-3-6"_s }, { u"glasses"_s, u"7"_s } });
    buttonTitled(water.section(), u"Drink a glass"_s)->click();
    QCOMPARE(water.option(u"glasses"_s), u"1"_s);
    QCOMPARE(water.option(u"day"_s), u"2026-3-7"_s);
    buttonTitled(water.section(), u"Drink a glass"_s)->click();
    QCOMPARE(water.section().countLabel()->text(), u"2 / 8 glasses"_s);

    // The next day the count starts again, without anything being written.
    water.store->setFrozenDate(today.addDays(1));
    water.store->set(water.id, u"goal"_s, u"8"_s);
    QCOMPARE(water.section().countLabel()->text(), u"0 / 8 glasses"_s);

    // A count goes on past 32 bits, up to the largest a save keeps; a glass beyond it is refused.
    water.store->set(water.id, u"day"_s, u"2026-3-8"_s);
    water.store->set(water.id, u"glasses"_s, u"2147483647"_s);
    buttonTitled(water.section(), u"Drink a glass"_s)->click();
    QCOMPARE(water.option(u"glasses"_s), u"2147483648"_s);
    QCOMPARE(water.section().countLabel()->text(), u"2147483648 / 8 glasses"_s);
    water.store->set(water.id, u"glasses"_s, u"999999999999"_s);
    buttonTitled(water.section(), u"Drink a glass"_s)->click();
    QCOMPARE(water.option(u"glasses"_s), u"999999999999"_s);
    QCOMPARE(water.store->error(), std::optional(u"Invalid numeric value for glasses."_s));

    OpenedProductivity<WaterSection> fresh(u"drinkWater"_s);
    buttonTitled(fresh.section(), u"Reset today"_s)->click();
    QCOMPARE(fresh.option(u"day"_s), u"2026-3-7"_s);
    QCOMPARE(fresh.option(u"glasses"_s), u"0"_s);
}

void ProductivitySectionsTest::wholeNumbersStayInRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction dropped") << 2.9 << u"2"_s;
    QTest::newRow("toward zero") << -2.9 << u"-2"_s;
    QTest::newRow("beyond 64 bits") << 1e300 << u"9223372036854774784"_s;
    QTest::newRow("below 64 bits") << -1e300 << u"-9223372036854774784"_s;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"9223372036854774784"_s;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"0"_s;
}

void ProductivitySectionsTest::wholeNumbersStayInRange()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SectionKit::whole(value), text);
}

void ProductivitySectionsTest::habitToggleRestoresHistory()
{
    OpenedProductivity<HabitSection> empty(u"habitTracker"_s);
    QCOMPARE(empty.section().titleLabel()->text(), u"Daily habit"_s);
    QCOMPARE(empty.section().streakLabel()->text(), u"0 day streak"_s);
    QCOMPARE(empty.section().button()->text(), u"Mark complete today"_s);

    const QString history = u"2026-03-06,2026-03-01,2026-03-05"_s;
    OpenedProductivity<HabitSection> habit(u"habitTracker"_s,
                                           { { u"history"_s, history }, { u"habit"_s, u"Stretch"_s } });
    QCOMPARE(habit.section().titleLabel()->text(), u"Stretch"_s);
    QCOMPARE(habit.section().streakLabel()->text(), u"2 day streak"_s);

    habit.section().button()->click();
    QCOMPARE(habit.option(u"day"_s), u"2026-03-07"_s);
    QCOMPARE(habit.section().button()->text(), u"Completed today \u2713"_s);
    QCOMPARE(habit.section().streakLabel()->text(), u"3 day streak"_s);

    habit.section().button()->click();
    QCOMPARE(habit.option(u"history"_s), u"2026-03-01,2026-03-05,2026-03-06"_s);
    QVERIFY(!habit.widget().options.contains(u"day"_s));
    QCOMPARE(habit.section().button()->text(), u"Mark complete today"_s);

    // Ticking the only day off leaves an empty history behind.
    OpenedProductivity<HabitSection> once(u"habitTracker"_s);
    once.section().button()->click();
    once.section().button()->click();
    QVERIFY(once.widget().options.contains(u"history"_s));
    QCOMPARE(once.option(u"history"_s), QString());
}

void ProductivitySectionsTest::habitKeepsTheNewestDays()
{
    QStringList days;
    const QDate first = today.date().addDays(-730);
    for (int offset = 0; offset < 730; ++offset) {
        days.append(first.addDays(offset).toString(u"yyyy-MM-dd"_s));
    }
    OpenedProductivity<HabitSection> habit(u"habitTracker"_s, { { u"history"_s, days.join(u',') } });
    QCOMPARE(habit.section().streakLabel()->text(), u"730 day streak"_s);
    habit.section().button()->click();
    const QStringList kept = habit.option(u"history"_s).split(u',');
    QCOMPARE(kept.size(), 730);
    QCOMPARE(kept.constFirst(), first.addDays(1).toString(u"yyyy-MM-dd"_s));
    QCOMPARE(kept.constLast(), u"2026-03-07"_s);
    QCOMPARE(habit.section().streakLabel()->text(), u"730 day streak"_s);
}

void ProductivitySectionsTest::habitHistoryShowsTheLastSevenDays_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QList<bool>>("done");
    const QList<bool> none(HabitHistory::days, false);
    QTest::newRow("no history") << QString() << today << none;
    QTest::newRow("yesterday and today, and a day older than the row")
        << u"2026-03-06,2026-02-20,2026-03-07"_s << today
        << QList<bool> { false, false, false, false, false, true, true };
    QTest::newRow("just after midnight, the new day is last")
        << u"2026-03-07"_s << QDateTime(QDate(2026, 3, 8), QTime(0, 1))
        << QList<bool> { false, false, false, false, false, true, false };
}

void ProductivitySectionsTest::habitHistoryShowsTheLastSevenDays()
{
    QFETCH(QString, history);
    QFETCH(QDateTime, date);
    QFETCH(QList<bool>, done);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DateFormatterCache::shared().clear();
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(before);
        DateFormatterCache::shared().clear();
    });
    QMap<QString, QString> options;
    if (!history.isEmpty()) {
        options.insert(u"history"_s, history);
    }
    HabitHistory row;
    row.set(DockWidget { QUuid::createUuid(), u"habitTracker"_s, {}, options }, date);
    QCOMPARE(row.completedDays(), done);
    // Each day is an item of its own, named for a screen reader with its date and state.
    QCOMPARE(row.dayItems().size(), HabitHistory::days);
    for (int index = 0; index < HabitHistory::days; ++index) {
        const QDate day = date.date().addDays(index - (HabitHistory::days - 1));
        const QString expected = QLocale(QLocale::English, QLocale::UnitedStates).toString(day, u"MMM d, yyyy"_s)
            + (done.at(index) ? u", completed"_s : u", incomplete"_s);
        QCOMPARE(row.dayItems().at(index)->accessibleName(), expected);
    }
    // The weekday letters in the text's own colour, not muted, in either scheme.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        row.setPalette(Theme::palette(scheme));
        for (int index = 0; index < HabitHistory::days; ++index) {
            QWidget *item = row.dayItems().at(index);
            PaintRecorder recorder(item->size());
            QPainter painter(&recorder);
            item->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            QList<QColor> letters;
            for (const PaintRecorder::Mark &mark : recorder.marks()) {
                if (mark.kind == PaintRecorder::Mark::Kind::text) {
                    letters.append(mark.color);
                }
            }
            QCOMPARE(letters, QList<QColor> { ThemeColor::primary().resolve(scheme) });
        }
    }
}

// Each day's mark is as large as the panel's 13-point text, its letter 5 points above it.
void ProductivitySectionsTest::habitMarksAreOfTheTextsSize()
{
    HabitHistory row;
    row.set(DockWidget { QUuid::createUuid(), u"habitTracker"_s, {}, {} }, QDateTime::currentDateTime());
    QWidget *day = row.dayItems().first();
    const QRect ink = inkBounds(*day);
    const QSize mark = symbolInk(u"circle"_s, 13);
    const int letter = QFontMetrics(Theme::font(Theme::NamedStyle::caption2)).height();
    // The mark's ink ends the item, its letter's line 5 points above it.
    QVERIFY2(std::abs(day->height() * 2 - ink.bottom() - 1) <= 1, qPrintable(QString::number(ink.bottom())));
    QVERIFY2(std::abs(day->height() - (letter + 5 + mark.height() / 2.0)) <= 1,
             qPrintable(QString::number(day->height())));
}

// A task's tick is as large as its 13-point text, the remove mark as the 11-point caption: on the
// picture at twice the scale, done and open.
void ProductivitySectionsTest::todoMarksAreOfTheTextsSize()
{
    TodoList list(TodoSection::listLimit);
    list.resize(300, 200);
    list.tasks().setItems(
        { { QUuid::createUuid(), u"buy milk"_s, true }, { QUuid::createUuid(), u"call home"_s, false } });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // No focus ring around a row.
    list.clearFocus();
    QWidget &viewport = *list.viewport();
    QImage picture(viewport.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    viewport.render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    // Where the mark differs from the row's ground, which its box's corner shows, by more than a
    // quarter of its full strength: as a symbol drawn alone counts its ink.
    const auto inkIn = [&](const QRect &part) {
        const QRect pixels(2 * part.left(), 2 * part.top(), 2 * part.width(), 2 * part.height());
        const QRgb ground = picture.pixel(pixels.topLeft());
        const auto strength = [ground](QRgb pixel) {
            return std::max({ std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)),
                              std::abs(qBlue(pixel) - qBlue(ground)) });
        };
        int full = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                full = std::max(full, strength(picture.pixel(x, y)));
            }
        }
        QRect bounds;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (strength(picture.pixel(x, y)) * 4 > full) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds.size();
    };
    const struct
    {
        int row;
        TodoList::Part part;
        QString symbol;
        double points;
    } marks[] = {
        { 0, TodoList::tick, u"checkmark.circle.fill"_s, 13 },
        { 1, TodoList::tick, u"circle"_s, 13 },
        { 1, TodoList::remove, u"xmark"_s, 11 },
    };
    for (const auto &mark : marks) {
        const QSize drawn = inkIn(list.partRect(mark.row, mark.part));
        const QSize wanted = symbolInk(mark.symbol, mark.points);
        QVERIFY2(std::abs(drawn.width() - wanted.width()) <= 1
                     && std::abs(drawn.height() - wanted.height()) <= 1,
                 qPrintable(u"%1: %2 × %3, not %4 × %5"_s.arg(mark.symbol)
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
    }
}

void ProductivitySectionsTest::todosAddTrimmedText()
{
    OpenedProductivity<TodoSection> todos(u"quickTodo"_s);
    TodoSection &section = todos.section();
    QVERIFY(!section.emptyLabel()->isHidden());
    QVERIFY(!section.addButton()->isEnabled());

    QTest::keyClicks(section.entry(), u"  \t "_s);
    QVERIFY(!section.addButton()->isEnabled());
    QTest::keyClick(section.entry(), Qt::Key_Return);
    QCOMPARE(section.entry()->text(), QString());
    QVERIFY(todos.store->config().todos.isEmpty());

    QTest::keyClicks(section.entry(), u"  buy milk "_s);
    QVERIFY(section.addButton()->isEnabled());
    QTest::keyClick(section.entry(), Qt::Key_Return);
    section.entry()->setText(u"call home"_s);
    section.addButton()->click();
    QCOMPARE(section.entry()->text(), QString());

    const QList<TodoItem> &items = todos.store->config().todos;
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).text, u"buy milk"_s);
    QCOMPARE(items.at(1).text, u"call home"_s);
    QVERIFY(section.emptyLabel()->isHidden());
    TodoList &list = *section.list();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(drawnTask(list, 1).text, u"call home"_s);

    // Ticking keeps the task in its place; its text is struck through, and again not.
    clickPart(list, 0, TodoList::tick);
    QVERIFY(todos.store->config().todos.at(0).completed);
    QCOMPARE(drawnTask(list, 0).text, u"buy milk"_s);
    QVERIFY(drawnTask(list, 0).font.strikeOut());
    QVERIFY(!drawnTask(list, 1).font.strikeOut());
    clickPart(list, 0, TodoList::tick);
    QVERIFY(!todos.store->config().todos.at(0).completed);
    QVERIFY(!drawnTask(list, 0).font.strikeOut());
}

void ProductivitySectionsTest::todosEditInPlace()
{
    OpenedProductivity<TodoSection> todos(u"quickTodo"_s);
    todos.store->addTodo(u"first"_s);
    todos.store->addTodo(u"second"_s);
    TodoSection &section = todos.section();
    TodoList &list = *section.list();
    QCOMPARE(list.rowCount(), 2);
    QVERIFY(!list.editor());

    // A click on the text opens a field in that row only.
    clickPart(list, 0, TodoList::text);
    QLineEdit *field = list.editor();
    QVERIFY(field);
    QCOMPARE(field->text(), u"first"_s);
    QCOMPARE(field->geometry(), list.partRect(0, TodoList::text));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(todos.store->config().todos.at(0).text, QString());
    QCOMPARE(field->placeholderText(), u"Task"_s);
    QTest::keyClicks(field, u" spaced "_s);
    QCOMPARE(todos.store->config().todos.at(0).text, u" spaced "_s);
    // The field being typed in stays the same widget.
    QCOMPARE(list.editor(), field);
    QCOMPARE(field->text(), u" spaced "_s);

    // Another to-do widget, in another panel, shows the same list; an edit there reaches the
    // field open here without moving its caret.
    OpenedProductivity<TodoSection> other(u"quickTodo"_s);
    other.store->setConfig(todos.store->config());
    QCOMPARE(other.section().list()->rowCount(), 2);
    field->setCursorPosition(3);
    DockConfiguration changed = todos.store->config();
    changed.todos[0].completed = true;
    todos.store->setConfig(changed);
    QCOMPARE(list.editor(), field);
    QCOMPARE(field->cursorPosition(), 3);
    QCOMPARE(field->palette().color(QPalette::Text), ThemeColor::muted().resolve(SectionKit::scheme(list)));
    QVERIFY(field->font().strikeOut());

    // Emptied, a task stays, shown by the placeholder once its editing ends.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!list.editor());
    QCOMPARE(todos.store->config().todos.size(), 2);
    QCOMPARE(drawnTask(list, 0).text, u"Task"_s);

    clickPart(list, 1, TodoList::remove);
    clickPart(list, 0, TodoList::remove);
    QVERIFY(todos.store->config().todos.isEmpty());
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(!section.emptyLabel()->isHidden());
    // No tasks take no room.
    QVERIFY(list.isHidden());
}

// However many tasks there are, the panel builds no widget for a row but the one being edited,
// and draws only the rows in view: a list of 2,000 opens as fast as one of ten.
void ProductivitySectionsTest::todosBuildOnlyTheRowsInView()
{
    // 2,000 tasks of about 170 characters, as a long-kept list holds.
    const QString words
        = u"call the plumber about the kitchen sink before Friday afternoon and ask the landlord "
          "about the radiator in the hall, the invoice and the quarterly figures in the folder"_s;
    QList<TodoItem> tasks;
    for (int task = 0; task < 2000; ++task) {
        tasks.append({ QUuid::createUuid(), u"Task %1: "_s.arg(task) + words, task % 3 == 0 });
    }
    const qint64 laidOutBefore = LaidOutText::onMainThread();
    OpenedPanel opened(u"quickTodo"_s, {}, [&tasks](AppStore &store) {
        DockConfiguration configuration = store.config();
        configuration.todos = tasks;
        store.setConfig(configuration);
    });
    auto &section = opened.section<TodoSection>();
    QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));

    // The entry is the section's one field.
    QCOMPARE(section.findChildren<QLineEdit *>().size(), 1);
    // Drawn, the section shows the tasks that fit in its 330 points, and those alone; no more text
    // than they show was laid out.
    PaintRecorder recorder(section.size());
    QPainter painter(&recorder);
    section.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    QStringList drawn;
    for (const QString &text : recorder.texts()) {
        if (text.startsWith(u"Task "_s)) {
            drawn.append(text);
        }
    }
    QVERIFY2(!drawn.isEmpty() && drawn.size() <= 20, qPrintable(QString::number(drawn.size())));
    QVERIFY(drawn.constFirst().startsWith(u"Task 0: "_s));
    const qint64 laidOut = LaidOutText::onMainThread() - laidOutBefore;
    QVERIFY2(laidOut < 20 * DisplayText::maximumLength, qPrintable(QString::number(laidOut)));

    // The list stays within its 330 points; scrolled to its end it shows the last task, and its
    // rows stand 10 points apart.
    TodoList &list = *section.list();
    QCOMPARE(list.sizeHint().height(), TodoSection::listLimit);
    QVERIFY(list.height() <= TodoSection::listLimit);
    QCOMPARE(list.rowRect(1).top() - list.rowRect(0).bottom() - 1, TodoList::rowGap);
    list.scrollToBottom();
    QVERIFY(drawnTask(list, 1999).text.startsWith(u"Task 1999: "_s));
    QCOMPARE(list.rowRect(1999).bottom(), list.viewport()->height() - 1);

    // Editing a row builds its field alone.
    clickPart(list, 1999, TodoList::text);
    QCOMPARE(section.findChildren<QLineEdit *>().size(), 2);
}

// A row is drawn where its controls stood: the tick at its start, the remove button at its end,
// the text between them, 8 points from each, as a borderless field shows it, in the colour of the
// task's state in the scheme shown.
void ProductivitySectionsTest::todoTextColours_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << Theme::palette(ColorScheme::light) << ColorScheme::light;
    QTest::newRow("dark") << Theme::palette(ColorScheme::dark) << ColorScheme::dark;
    // A palette whose placeholder grey is not the design's muted colour.
    QTest::newRow("style's own light palette") << QApplication::style()->standardPalette() << ColorScheme::light;
}

void ProductivitySectionsTest::todoTextColours()
{
    QFETCH(QPalette, palette);
    QFETCH(ColorScheme, scheme);
    TodoList list(TodoSection::listLimit);
    list.setPalette(palette);
    list.resize(300, 200);
    list.tasks().setItems({ { QUuid::createUuid(), u"buy milk"_s, true },
                            { QUuid::createUuid(), u"call home"_s, false },
                            { QUuid::createUuid(), QString(), false } });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const PaintRecorder::Mark done = drawnTask(list, 0);
    QCOMPARE(done.color, ThemeColor::muted().resolve(scheme));
    QVERIFY(done.font.strikeOut());
    const PaintRecorder::Mark open = drawnTask(list, 1);
    QCOMPARE(open.color, ThemeColor::primary().resolve(scheme));
    QVERIFY(!open.font.strikeOut());
    const PaintRecorder::Mark empty = drawnTask(list, 2);
    QCOMPARE(empty.text, u"Task"_s);
    QCOMPARE(empty.color, palette.color(QPalette::PlaceholderText));

    // Where a borderless field with that text draws it.
    QLineEdit field;
    field.setFrame(false);
    field.setFont(open.font);
    field.setText(u"call home"_s);
    field.setCursorPosition(0);
    field.resize(list.partRect(1, TodoList::text).size());
    PaintRecorder recorder(field.size());
    QPainter painter(&recorder);
    field.render(&painter);
    painter.end();
    QCOMPARE(recorder.texts(), QStringList { u"call home"_s });
    const QRectF inField = open.rect.translated(-list.partRect(1, TodoList::text).topLeft());
    QCOMPARE(inField.topLeft(), recorder.marks().constFirst().rect.topLeft());

    const QRect row = list.rowRect(1);
    const QRect tick = list.partRect(1, TodoList::tick);
    const QRect text = list.partRect(1, TodoList::text);
    const QRect remove = list.partRect(1, TodoList::remove);
    QCOMPARE(tick.left(), row.left());
    QCOMPARE(remove.right(), row.right());
    QCOMPARE(text.left() - tick.right() - 1, 8);
    QCOMPARE(remove.left() - text.right() - 1, 8);
    QCOMPARE(tick.center().y(), row.center().y());

    // The symbols: a mint check for the done task, a muted circle for an open one, the cross; as
    // drawn on the row's ground at twice the scale, where their strokes cover whole pixels.
    list.clearFocus();
    QImage picture(list.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    list.viewport()->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    // The densest ink of a part, which its colour covers whole, against the ground its corner
    // shows: a translucent colour shows mixed with the ground.
    const auto shows = [&](int index, TodoList::Part part, const QColor &wanted) {
        const QRect box = list.partRect(index, part);
        const QRect pixels(2 * box.left(), 2 * box.top(), 2 * box.width(), 2 * box.height());
        const QColor ground = picture.pixelColor(pixels.topLeft());
        const auto strength = [&ground](const QColor &colour) {
            return std::max({ std::abs(colour.red() - ground.red()),
                              std::abs(colour.green() - ground.green()),
                              std::abs(colour.blue() - ground.blue()) });
        };
        QColor densest = ground;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (strength(picture.pixelColor(x, y)) > strength(densest)) {
                    densest = picture.pixelColor(x, y);
                }
            }
        }
        const double alpha = wanted.alphaF();
        const auto mixed = [alpha](int colour, int under) { return colour * alpha + under * (1 - alpha); };
        return std::abs(densest.red() - mixed(wanted.red(), ground.red())) <= 3
            && std::abs(densest.green() - mixed(wanted.green(), ground.green())) <= 3
            && std::abs(densest.blue() - mixed(wanted.blue(), ground.blue())) <= 3;
    };
    QVERIFY(shows(0, TodoList::tick, ThemeColor::hue(ThemeColor::Hue::mint).resolve(scheme)));
    QVERIFY(shows(0, TodoList::remove, ThemeColor::primary().resolve(scheme)));
    QVERIFY(shows(1, TodoList::tick, ThemeColor::muted().resolve(scheme)));
    QVERIFY(shows(1, TodoList::remove, ThemeColor::primary().resolve(scheme)));
}

// A task too long for its row shows its start while it is not being edited: in a panel opened
// on it, after an edit made elsewhere, and once the editing of it ends.
void ProductivitySectionsTest::todosShowTheStartOfALongTask()
{
    const QString task = u"Fix the leak under the kitchen sink before the plumber's visit on Friday afternoon, "
                         "and call the landlord about the dripping radiator in the hall"_s;
    OpenedProductivity<TodoSection> todos(u"quickTodo"_s);
    todos.store->addTodo(task);
    // Where the field draws the task's text: its start lies left of the field when scrolled.
    const auto drawnFrom = [](QLineEdit *field) {
        PaintRecorder recorder(field->size());
        QPainter painter(&recorder);
        field->render(&painter);
        painter.end();
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text && mark.text.startsWith(u"Fix"_s)) {
                return mark.rect.left();
            }
        }
        return -1.0;
    };
    OpenedProductivity<TodoSection> reopened(u"quickTodo"_s);
    reopened.store->setConfig(todos.store->config());
    TodoList &list = *reopened.section().list();
    const QRect text = list.partRect(0, TodoList::text);
    QVERIFY(list.fontMetrics().horizontalAdvance(task) > 2 * text.width());
    QVERIFY(drawnTask(list, 0).text.startsWith(u"Fix"_s));
    QVERIFY(drawnTask(list, 0).rect.left() >= text.left());

    // Being edited, it shows the caret; once left, its start again.
    reopened.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(reopened.panel.get()));
    clickPart(list, 0, TodoList::text);
    QLineEdit *field = list.editor();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, u"!"_s);
    QVERIFY(drawnFrom(field) < 0);
    // A menu taking the focus for a moment leaves the field as it is.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(field, &popup);
    QCOMPARE(list.editor(), field);
    QCOMPARE(field->cursorPosition(), task.size() + 1);
    reopened.section().entry()->setFocus();
    QTRY_VERIFY(!list.editor());
    QVERIFY(drawnTask(list, 0).rect.left() >= text.left());
    QCOMPARE(reopened.store->config().todos.at(0).text, task + u"!"_s);

    DockConfiguration changed = reopened.store->config();
    changed.todos[0].text = task + u" today"_s;
    reopened.store->setConfig(changed);
    // As much of its start as the row shows.
    const PaintRecorder::Mark shown = drawnTask(list, 0);
    QVERIFY2(shown.text.size() > 20 && QString(task + u" today"_s).startsWith(shown.text),
             qPrintable(shown.text));
    QVERIFY(shown.rect.left() >= text.left());
    QVERIFY(shown.rect.right() > text.right());
}

// To the keyboard and to a screen reader, each row is an item of its own: named by its task,
// checked when done, with the actions of its buttons and its field.
void ProductivitySectionsTest::todosServeTheKeyboardAndScreenReaders()
{
    OpenedProductivity<TodoSection> todos(u"quickTodo"_s);
    todos.store->addTodo(u"first"_s);
    todos.store->addTodo(u"second"_s);
    todos.store->addTodo(u"third"_s);
    TodoList &list = *todos.section().list();
    const auto task = [&](int index) { return todos.store->config().todos.at(index); };

    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(rows);
    QCOMPARE(rows->role(), QAccessible::List);
    QCOMPARE(rows->childCount(), 3);
    QAccessibleInterface *second = rows->child(1);
    QCOMPARE(second->role(), QAccessible::ListItem);
    QCOMPARE(second->text(QAccessible::Name), u"second"_s);
    QVERIFY(second->state().checkable);
    QVERIFY(!second->state().checked);
    QCOMPARE(second->rect(),
             QRect(list.viewport()->mapToGlobal(list.rowRect(1).topLeft()), list.rowRect(1).size()));
    QCOMPARE(rows->indexOfChild(second), 1);
    QCOMPARE(rows->childAt(second->rect().center().x(), second->rect().center().y()), second);
    QAccessibleActionInterface *actions = second->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(),
             (QStringList { QAccessibleActionInterface::toggleAction(), u"Edit"_s, u"Remove todo"_s }));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(task(1).completed);
    QVERIFY(rows->child(1)->state().checked);
    actions->doAction(u"Edit"_s);
    QVERIFY(list.editor());
    QCOMPARE(list.editor()->text(), u"second"_s);
    QCOMPARE(rows->child(1)->childCount(), 1);
    QCOMPARE(rows->child(1)->child(0)->object(), list.editor());
    QCOMPARE(rows->child(1)->child(0)->text(QAccessible::Name), u"Task"_s);
    QTest::keyClick(list.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!list.editor());
    rows->child(2)->actionInterface()->doAction(u"Remove todo"_s);
    QCOMPARE(todos.store->config().todos.size(), 2);
    QCOMPARE(rows->childCount(), 2);

    // Space ticks the current row, Return edits it, Delete removes it.
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    QTest::keyClick(&list, Qt::Key_Space);
    QVERIFY(task(0).completed);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentIndex().row(), 1);
    QTest::keyClick(&list, Qt::Key_Return);
    QVERIFY(list.editor());
    QCOMPARE(list.editor()->cursorPosition(), 6);
    QTest::keyClicks(list.editor(), u" one"_s);
    QCOMPARE(task(1).text, u"second one"_s);
    QTest::keyClick(list.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!list.editor());
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(todos.store->config().todos.size(), 1);
    QCOMPARE(task(0).text, u"first"_s);
}

// The rows follow the list as it changes: the rows before and after what changed stay (an editor
// open in one stays open), only the stretch that changed is taken out and put in, and a row kept
// that reads differently is told to draw again. A task is written as its letter and its text, "!"
// when done; "many1" stands for a hundred tasks reading "1".
void ProductivitySectionsTest::todoRowsFollowTheList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("told");

    const auto list
        = [](const char *tasks) { return QString::fromLatin1(tasks).split(u' ', Qt::SkipEmptyParts); };
    QTest::newRow("one added at the end") << list("a1 b1") << list("a1 b1 c1") << list("inserted 2-2");
    QTest::newRow("the first removed") << list("a1 b1 c1") << list("b1 c1") << list("removed 0-0");
    QTest::newRow("one in the middle removed") << list("a1 b1 c1") << list("a1 c1") << list("removed 1-1");
    QTest::newRow("one edited") << list("a1 b1 c1") << list("a1 b2 c1") << list("changed 1-1");
    QTest::newRow("one ticked") << list("a1 b1") << list("a1 b1!") << list("changed 1-1");
    QTest::newRow("two apart edited")
        << list("a1 b1 c1") << list("a2 b1 c2") << list("changed 0-0 changed 2-2");
    QTest::newRow("one put in, the last edited")
        << list("a1 b1") << list("a1 c1 b2") << list("inserted 1-1 changed 2-2");
    QTest::newRow("two swapped") << list("a1 b1 c1") << list("b1 a1 c1") << list("removed 0-1 inserted 0-1");
    QTest::newRow("all replaced") << list("a1 b1") << list("c1 d1") << list("removed 0-1 inserted 0-1");
    QTest::newRow("emptied") << list("a1 b1") << QStringList() << list("removed 0-1");
    QTest::newRow("from empty") << QStringList() << list("a1 b1") << list("inserted 0-1");
    QTest::newRow("the same again") << list("a1 b1") << list("a1 b1") << QStringList();
    QTest::newRow("a hundred edited") << list("many1") << list("many2") << list("changed 0-99");
}

void ProductivitySectionsTest::todoRowsFollowTheList()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, told);
    QHash<QString, QUuid> ids;
    const auto tasks = [&](const QStringList &written) {
        QList<TodoItem> made;
        for (const QString &task : written) {
            if (task.startsWith(u"many"_s)) {
                for (int index = 0; index < 100; ++index) {
                    const QString key = u"m%1"_s.arg(index);
                    if (!ids.contains(key)) {
                        ids.insert(key, QUuid::createUuid());
                    }
                    made.append({ ids.value(key), task.mid(4), false });
                }
                continue;
            }
            const QString key = task.left(1);
            if (!ids.contains(key)) {
                ids.insert(key, QUuid::createUuid());
            }
            made.append({ ids.value(key), task.mid(1).remove(u'!'), task.endsWith(u'!') });
        }
        return made;
    };
    TodoListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setItems(tasks(before));
    QStringList seen;
    const auto range
        = [&](const QString &what, int first, int last) { seen << what << u"%1-%2"_s.arg(first).arg(last); };
    connect(&model, &QAbstractItemModel::rowsInserted, &model,
            [&](const QModelIndex &, int first, int last) { range(u"inserted"_s, first, last); });
    connect(&model, &QAbstractItemModel::rowsRemoved, &model,
            [&](const QModelIndex &, int first, int last) { range(u"removed"_s, first, last); });
    connect(
        &model, &QAbstractItemModel::dataChanged, &model,
        [&](const QModelIndex &from, const QModelIndex &to) { range(u"changed"_s, from.row(), to.row()); });
    connect(&model, &QAbstractItemModel::modelReset, &model, [&] { seen << u"reset"_s; });
    const QList<TodoItem> wanted = tasks(after);
    model.setItems(wanted);
    QCOMPARE(seen, told);
    QCOMPARE(model.items(), wanted);
    QCOMPARE(model.rowCount(), wanted.size());
    for (int row = 0; row < wanted.size(); ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data().toString(), wanted.at(row).text);
        QCOMPARE(index.data(TodoListModel::idRole).toUuid(), wanted.at(row).id);
        QCOMPARE(index.data(TodoListModel::completedRole).toBool(), wanted.at(row).completed);
    }
}

void ProductivitySectionsTest::timerDuration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("whole minutes") << u"25"_s << u"25.0"_s;
    QTest::newRow("half a minute") << u"0.5"_s << u"0.5"_s;
    QTest::newRow("exponent") << u"1e2"_s << u"100.0"_s;
    QTest::newRow("a day") << u"1440"_s << u"1440.0"_s;
    QTest::newRow("past a day") << u"1440.5"_s << QString();
    QTest::newRow("zero") << u"0"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("leading space") << u" 1"_s << QString();
    QTest::newRow("word") << u"abc"_s << QString();
}

void ProductivitySectionsTest::timerDuration()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    OpenedProductivity<TimerSection> timer(
        u"timer"_s, { { u"minutes"_s, u"10"_s }, { u"deadline"_s, u"1772900000.0"_s } });
    TimerSection &section = timer.section();
    QCOMPARE(section.minutesField()->text(), u"10"_s);
    QCOMPARE(section.startButton()->text(), u"Pause"_s);

    section.minutesField()->setText(text);
    QTest::keyClick(section.minutesField(), Qt::Key_Return);
    if (stored.isEmpty()) {
        QCOMPARE(timer.store->error(),
                 std::optional<QString>(u"Enter a duration between 0 and 1440 minutes."_s));
        QCOMPARE(timer.option(u"minutes"_s), u"10"_s);
        QCOMPARE(timer.option(u"deadline"_s), u"1772900000.0"_s);
        QCOMPARE(section.minutesField()->text(), text);
    } else {
        QCOMPARE(timer.store->error(), std::nullopt);
        QCOMPARE(timer.option(u"minutes"_s), stored);
        QVERIFY(!timer.widget().options.contains(u"deadline"_s));
        QCOMPARE(section.startButton()->text(), u"Start"_s);
    }
}

void ProductivitySectionsTest::timerShowsItsKind()
{
    OpenedProductivity<TimerSection> countdown(u"timer"_s, { { u"minutes"_s, u"0.5"_s } });
    QCOMPARE(countdown.section().timeLabel()->text(), u"00:30"_s);
    QVERIFY(countdown.section().headingLabel()->isHidden());
    QVERIFY(countdown.section().skipButton()->isHidden());

    OpenedProductivity<TimerSection> stopwatch(u"stopwatch"_s, { { u"elapsed"_s, u"3725"_s } });
    QCOMPARE(stopwatch.section().timeLabel()->text(), u"1:02:05"_s);
    QVERIFY(stopwatch.section().durationRow()->isHidden());
    QVERIFY(stopwatch.section().skipButton()->isHidden());

    OpenedProductivity<TimerSection> pomodoro(u"pomodoro"_s, { { u"sessions"_s, u"2.9"_s } });
    QCOMPARE(pomodoro.section().minutesField()->text(), u"25"_s);
    QCOMPARE(pomodoro.section().headingLabel()->text(), u"Focus"_s);
    QCOMPARE(pomodoro.section().sessionsLabel()->text(), u"2 focus sessions completed"_s);
    OpenedProductivity<TimerSection> firstSession(u"pomodoro"_s, { { u"sessions"_s, u"1"_s } });
    QCOMPARE(firstSession.section().sessionsLabel()->text(), u"1 focus session completed"_s);
    QVERIFY(!pomodoro.section().skipButton()->isHidden());

    QCOMPARE(TimerSection::pomodoroPhase(u"longBreak"_s), u"Long break"_s);
    QCOMPARE(TimerSection::pomodoroPhase(u"shortBreak"_s), u"Short break"_s);
    QCOMPARE(TimerSection::pomodoroPhase(u"other"_s), u"Short break"_s);

    OpenedProductivity<TimerSection> posture(u"posture"_s);
    QCOMPARE(posture.section().headingLabel()->text(), u"Seated"_s);
    QCOMPARE(TimerSection::posturePhase(u"STANDING up"_s), u"Standing Up"_s);
}

void ProductivitySectionsTest::timerSkipsAPhase()
{
    OpenedProductivity<TimerSection> pomodoro(u"pomodoro"_s, { { u"remaining"_s, u"600"_s } });
    pomodoro.section().skipPhase();
    QCOMPARE(pomodoro.option(u"sessions"_s), u"1"_s);
    QCOMPARE(pomodoro.option(u"phase"_s), u"shortBreak"_s);
    QCOMPARE(pomodoro.option(u"remaining"_s).toDouble(), 300.0);
    QVERIFY(!pomodoro.widget().options.contains(u"deadline"_s));
    QCOMPARE(pomodoro.section().startButton()->text(), u"Start"_s);
    QCOMPARE(pomodoro.section().headingLabel()->text(), u"Short break"_s);

    OpenedProductivity<TimerSection> posture(u"posture"_s);
    posture.section().skipPhase();
    QCOMPARE(posture.option(u"phase"_s), u"standing"_s);
}

QTEST_MAIN(ProductivitySectionsTest)
#include "ProductivitySectionsTest.moc"
