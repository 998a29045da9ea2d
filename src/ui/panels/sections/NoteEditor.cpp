#include "ui/panels/sections/NoteEditor.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace {

// A paste over a selection this long goes into a fresh document when the text it leaves is no
// longer than the selection, and a paste this long when the text it leaves is at most a piece of
// a paste: what is left goes in there with the paste, which costs less than taking the selection
// out a step for each line, or than the undo doing so with the paste.
constexpr qsizetype longText = 128 * 1024;
constexpr qsizetype keptWithPaste = 128 * 1024;
// Text put in at once that makes more than a line or two.
constexpr int longInsertion = 4096;

// Text of the document as plain text reads it (see QTextDocument::toPlainText).
QString plainTextOf(QString text)
{
    for (QChar &character : text) {
        switch (character.unicode()) {
        case 0xfdd0: // the start of a frame
        case 0xfdd1: // its end
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            character = u'\n';
            break;
        case QChar::Nbsp:
            character = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

// Whether the editor types the key's text, as Qt's editors decide it.
bool typesText(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format) {
        return true;
    }
    // Control and Control+Shift are shortcuts, AltGr (Control+Alt) types.
    if (event.modifiers() == Qt::ControlModifier
        || event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse || first == u'\t'
        || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

} // namespace

// A step in a document's undo history that turns the editor to the document before it (on the
// first step of a fresh document) or after it (on the last step of the document left).
class NoteEditor::Turn : public QAbstractUndoItem
{
public:
    Turn(NoteEditor &editor, const QTextDocument &home, int step)
        : m_editor(editor)
        , m_home(home)
        , m_step(step)
    {
    }

    void undo() override
    {
        if (m_step < 0) {
            turn();
        }
    }

    void redo() override
    {
        if (m_step > 0) {
            turn();
        }
    }

private:
    void turn()
    {
        // Only on the document shown: the one turned to steps over its own turn while hidden.
        if (m_editor.document() != &m_home) {
            return;
        }
        const qsizetype index = m_editor.m_page + m_step;
        if (index < 0 || index >= qsizetype(m_editor.m_pages.size())) {
            return;
        }
        const QScopedValueRollback turning(m_editor.m_turning, true);
        QTextDocument *to = m_editor.m_pages[std::size_t(index)].document;
        if (m_step < 0) {
            to->undo();
        } else {
            to->redo();
        }
        m_editor.turnTo(index);
    }

    NoteEditor &m_editor;
    const QTextDocument &m_home;
    const int m_step;
};

NoteEditor::NoteEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The editor's own, which it would delete when it shows another.
    document()->setParent(this);
    m_pages.push_back({ document(), {}, -1 });
    watch(*document());
}

void NoteEditor::setText(const QString &text)
{
    // A paste under way ends where it got to; what is set here takes its place.
    if (QTextDocument *page = std::exchange(m_pasting, nullptr)) {
        page->setUndoRedoEnabled(true);
    }
    // Undo does not reach past a text set here.
    dropPages(true);
    dropPages(false);
    m_setting = true;
    setPlainText(text);
    m_setting = false;
    m_text = toPlainText();
}

QMimeData *NoteEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    // All of the text shares the note's own.
    data->setText(m_text.mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    return data;
}

void NoteEditor::keyPressEvent(QKeyEvent *event)
{
    const auto forward = [this, event] { QPlainTextEdit::keyPressEvent(event); };
    if (typesOn(*event)) {
        // Redo no longer reaches what was undone, as after any edit.
        dropPages(true);
        const QScopedValueRollback turning(m_turning, true);
        writeStart(forward, true);
        return;
    }
    const WholeEdit edit = wholeEdit(*event);
    switch (edit) {
    case WholeEdit::none:
        forward();
        break;
    case WholeEdit::cut:
        copy();
        [[fallthrough]];
    case WholeEdit::remove:
        replaceWholeText({}, false);
        event->accept();
        break;
    case WholeEdit::type:
    case WholeEdit::insert:
        replaceWholeText(forward, edit == WholeEdit::type);
        break;
    }
}

void NoteEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const bool input = !event->commitString().isEmpty() || !event->preeditString().isEmpty()
        || event->replacementLength() > 0;
    if (input && !isReadOnly() && wholeTextSelected()) {
        replaceWholeText([this, event] { QPlainTextEdit::inputMethodEvent(event); }, false);
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
}

NoteEditor::WholeEdit NoteEditor::wholeEdit(const QKeyEvent &event) const
{
    if (isReadOnly() || !wholeTextSelected()) {
        return WholeEdit::none;
    }
    // In the order Qt's editors try them: keys that keep the text, then those that take out a
    // selection or type over it.
    for (const QKeySequence::StandardKey keeping :
         { QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Undo, QKeySequence::Redo,
           QKeySequence::Paste }) {
        if (event.matches(keeping)) {
            return WholeEdit::none;
        }
    }
    if (event.key() == Qt::Key_Backspace
        && !(event.modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier))) {
        return WholeEdit::remove;
    }
    if (event.matches(QKeySequence::InsertParagraphSeparator)
        || event.matches(QKeySequence::InsertLineSeparator)) {
        return WholeEdit::insert;
    }
    if (event.matches(QKeySequence::Cut)) {
        return WholeEdit::cut;
    }
    for (const QKeySequence::StandardKey removing :
         { QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteEndOfWord,
           QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine }) {
        if (event.matches(removing)) {
            return WholeEdit::remove;
        }
    }
    return typesText(event) ? WholeEdit::type : WholeEdit::none;
}

bool NoteEditor::wholeTextSelected() const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() && cursor.selectionStart() == 0
        && cursor.selectionEnd() == document()->characterCount() - 1;
}

bool NoteEditor::typesOn(const QKeyEvent &event) const
{
    // Qt's undo joins typing to the text typed before it when it goes on right after it.
    const QTextCursor cursor = textCursor();
    return m_pages[std::size_t(m_page)].typedEnd >= 0 && !isReadOnly() && !cursor.hasSelection()
        && cursor.position() == m_pages[std::size_t(m_page)].typedEnd && document()->availableUndoSteps() == 1
        && typesText(event);
}

void NoteEditor::replaceWholeText(const std::function<void()> &edit, bool typed)
{
    turnToFreshPage();
    const QScopedValueRollback turning(m_turning, true);
    writeStart(edit, typed);
}

void NoteEditor::turnToFreshPage()
{
    // Redo no longer reaches what was undone, as after any edit.
    dropPages(true);
    QTextDocument *whole = document();
    addPage();
    const QScopedValueRollback turning(m_turning, true);
    whole->appendUndoItem(new Turn(*this, *whole, 1));
    turnTo(m_page + 1);
}

NoteEditor::Paste NoteEditor::beginPaste(const QString &text)
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const qsizetype selected = end - start;
    const qsizetype kept = m_text.size() - selected;
    const bool fresh
        = (selected >= longText && kept <= selected) || (text.size() >= longText && kept <= keptWithPaste);
    // A short paste over a short selection goes in as any edit does, and so does one beside a
    // longer text, which a fresh document would have to take in again.
    if (isReadOnly() || m_pasting || !fresh) {
        // The text grows once to its length, not by doublings, each copying all of it at once.
        if (text.size() >= longText) {
            m_text.reserve(kept + text.size());
        }
        return { text, text.size() };
    }
    // Over the whole text the paste goes in as it came, not copied.
    Paste paste { kept == 0 ? text
                            : QStringView(m_text).first(start) + text + QStringView(m_text).sliced(end),
                  start + text.size() };
    turnToFreshPage();
    const QScopedValueRollback turning(m_turning, true);
    m_pasting = document();
    // Turning undo off drops the turn back too; it comes back once the paste is in.
    m_pasting->setUndoRedoEnabled(false);
    m_text.reserve(paste.text.size());
    return paste;
}

void NoteEditor::endPaste()
{
    QTextDocument *page = std::exchange(m_pasting, nullptr);
    if (!page) {
        return;
    }
    const QScopedValueRollback turning(m_turning, true);
    page->setUndoRedoEnabled(true);
    if (page != document()) {
        return;
    }
    page->appendUndoItem(new Turn(*this, *page, -1));
    m_pages[std::size_t(m_page)].typedEnd = -1;
}

void NoteEditor::writeStart(const std::function<void()> &edit, bool typed)
{
    QTextDocument *page = document();
    // Turning undo off drops the turn back too; it comes back after the edit.
    page->setUndoRedoEnabled(false);
    if (edit) {
        edit();
    }
    page->setUndoRedoEnabled(true);
    page->appendUndoItem(new Turn(*this, *page, -1));
    m_pages[std::size_t(m_page)].typedEnd = typed ? textCursor().position() : -1;
}

QTextDocument *NoteEditor::addPage()
{
    const QTextDocument *shown = document();
    auto *page = new QTextDocument(this);
    page->setDocumentLayout(new QPlainTextDocumentLayout(page));
    page->setDefaultFont(shown->defaultFont());
    page->setDefaultTextOption(shown->defaultTextOption());
    page->setDocumentMargin(shown->documentMargin());
    m_pages.push_back({ page, {}, -1 });
    watch(*page);
    return page;
}

void NoteEditor::watch(QTextDocument &page)
{
    connect(&page, &QTextDocument::contentsChange, this, [this, &page](int position, int removed, int added) {
        if (&page == document()) {
            follow(position, removed, added);
        }
        // A block has a layout of its own once it is laid out, and the editor turned to a
        // document makes one at once for each block without (it lays a document set on it out
        // anew): a page holding a pasted log of 90,000 lines held the main thread for a quarter
        // of a second when turned to. So the blocks of a long text get theirs as it goes in.
        if (added >= longInsertion) {
            const int end = position + added;
            for (QTextBlock block = page.findBlock(position); block.isValid() && block.position() <= end;
                 block = block.next()) {
                block.layout();
            }
        }
    });
    // A document shown that can no longer undo (or redo) anything has lost its way back (or
    // forward) to the documents it was turned from: set anew, or edited after an undo.
    const auto lost = [this, &page](bool forward) {
        return [this, &page, forward](bool available) {
            if (!available && !m_turning && &page == document()) {
                dropPages(forward);
            }
        };
    };
    connect(&page, &QTextDocument::undoAvailable, this, lost(false));
    connect(&page, &QTextDocument::redoAvailable, this, lost(true));
}

void NoteEditor::turnTo(qsizetype index)
{
    const QString left = m_text;
    m_pages[std::size_t(m_page)].text = m_text;
    Page &to = m_pages[std::size_t(index)];
    m_page = index;
    m_text = std::exchange(to.text, QString());
    // Set up as the editor sets up its own: laid out for its viewport, in its font, which may
    // have changed while the document was hidden.
    to.document->documentLayout()->setPaintDevice(viewport());
    if (to.document->defaultFont() != font()) {
        to.document->setDefaultFont(font());
    }
    setDocument(to.document);
    moveCursor(QTextCursor::End);
    // Readers of the screen hear of the change as of any other; the texts are shared, not copied.
    if (QAccessible::isActive()) {
        if (left.isEmpty() && !m_text.isEmpty()) {
            QAccessibleTextInsertEvent inserted(this, 0, m_text);
            QAccessible::updateAccessibility(&inserted);
        } else if (!left.isEmpty() && m_text.isEmpty()) {
            QAccessibleTextRemoveEvent removed(this, 0, left);
            QAccessible::updateAccessibility(&removed);
        } else if (!left.isEmpty()) {
            QAccessibleTextUpdateEvent updated(this, 0, left, m_text);
            QAccessible::updateAccessibility(&updated);
        }
    }
    Q_EMIT undoAvailable(document()->isUndoAvailable());
    Q_EMIT redoAvailable(document()->isRedoAvailable());
}

void NoteEditor::dropPages(bool after)
{
    const auto shown = m_pages.begin() + m_page;
    const auto first = after ? shown + 1 : m_pages.begin();
    const auto last = after ? m_pages.end() : shown;
    for (auto page = first; page != last; ++page) {
        delete page->document;
    }
    m_pages.erase(first, last);
    if (!after) {
        // With no way back, what was typed last is no longer part of a step that turns back.
        m_page = 0;
        m_pages.front().typedEnd = -1;
    }
}

void NoteEditor::follow(int position, int removed, int)
{
    if (m_setting) {
        return;
    }
    // The document counts the end of its last line as a character too, and may tell of a change
    // over more than changed: what was there before is the text's, and what is there now is read
    // back from the document.
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype start = std::clamp<qsizetype>(position, 0, m_text.size());
    const qsizetype gone = std::clamp<qsizetype>(removed, 0, m_text.size() - start);
    const qsizetype come = length - (m_text.size() - gone);
    if (come < 0 || start + come > length) {
        m_text = toPlainText();
        return;
    }
    QTextCursor range(document());
    range.setPosition(int(start));
    range.setPosition(int(start + come), QTextCursor::KeepAnchor);
    const QString put = plainTextOf(range.selectedText());
    // Text put in, as typing and pasting do, grows the text as an append does rather than
    // copying all that follows to a string of its own.
    if (gone == 0) {
        m_text.insert(start, put);
    } else {
        m_text.replace(start, gone, put);
    }
}
