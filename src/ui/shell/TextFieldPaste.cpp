#include "ui/shell/TextFieldPaste.h"

#include "model/common/BlockingPool.h"
#include "model/configuration/DockConfiguration.h"
#include "platform/Pasteboard.h"
#include "ui/shell/PasteReceiver.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPromise>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A line edit holds at most 32767 characters: an offer far larger is not read.
constexpr qsizetype lineLimit = 4 * 1024 * 1024;
// A multi-line editor holds a note, which is kept in the settings, and those are read back only
// up to their size limit: a note fills at most half of it.
constexpr qsizetype editorLimit = DockConfiguration::maximumFileBytes / 2;
// An editor takes a long text a piece at a time, so that laying it out, and what the editor's
// owner does with each change, never holds the dock for long. Between pieces the event loop
// rests a moment, so that it waits for the desktop and answers it rather than only passing
// through.
constexpr qsizetype pieceLength = 128 * 1024;
constexpr auto piecePause = std::chrono::milliseconds(10);

const QString tooLong = u"The copied text is too long to paste here; copy a shorter part of it."_s;

// Plain text, UTF-8 forms first; STRING is Latin-1.
const QByteArrayList utf8Texts = { "UTF8_STRING", "text/plain;charset=utf-8", "text/plain" };
const QByteArray latin1Text = "STRING";

// The text the owner offers, or none: when it offers none, refuses every form of it, does not
// answer in time or sends what is not text, and, marked too large, when it offers more than
// `limit`.
TextFieldPaste::Offer offeredText(PasteboardReader &reader, qsizetype limit)
{
    const QList<QByteArray> targets = reader.targets();
    for (const QByteArray &target : utf8Texts) {
        if (!targets.contains(target)) {
            continue;
        }
        const PasteboardData data = reader.read(target, limit);
        if (data.tooLarge) {
            return { std::nullopt, true };
        }
        // An owner may refuse one form of its text and give another.
        if (!data.bytes) {
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(*data.bytes);
        if (!decoder.hasError()) {
            return { std::move(text), false };
        }
    }
    if (targets.contains(latin1Text)) {
        const PasteboardData data = reader.read(latin1Text, limit);
        if (data.tooLarge) {
            return { std::nullopt, true };
        }
        if (data.bytes) {
            return { QString::fromLatin1(*data.bytes), false };
        }
    }
    return {};
}

// Where the next piece of `text` from `start` ends: after a line when one ends within reach,
// and never inside a character or a line end of two characters.
qsizetype pieceEnd(const QString &text, qsizetype start)
{
    qsizetype end = std::min(start + pieceLength, text.size());
    if (end == text.size()) {
        return end;
    }
    if (const qsizetype line = text.lastIndexOf(u'\n', end - 1); line >= start) {
        return line + 1;
    }
    if (text.at(end - 1).isHighSurrogate() || text.at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

QThreadPool &pastePool()
{
    static QThreadPool &pool = BlockingPool::make(2);
    return pool;
}

// The editable field an event reached: a line edit, or a plain text editor through its viewport
// (which takes its mouse events and menus) or itself (which takes its keys).
QWidget *editableField(QObject *watched)
{
    if (auto *line = qobject_cast<QLineEdit *>(watched)) {
        return line->isReadOnly() ? nullptr : line;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget) {
        return nullptr;
    }
    auto *editor = qobject_cast<QPlainTextEdit *>(widget);
    if (!editor) {
        editor = qobject_cast<QPlainTextEdit *>(widget->parentWidget());
        if (editor && editor->viewport() != widget) {
            editor = nullptr;
        }
    }
    return editor && !editor->isReadOnly() ? editor : nullptr;
}

// Closes the line edit's undo step so far: the field starts a step of its own at the next edit
// once its caret has moved, and its caret goes back where it was. With text selected there is
// no need, as replacing the selection starts a step anyway. An empty field has no caret to move,
// but clearing it, which changes nothing, closes the step too.
void closeUndoStep(QLineEdit &line)
{
    if (line.text().isEmpty()) {
        line.clear();
        return;
    }
    if (line.hasSelectedText()) {
        return;
    }
    const int caret = line.cursorPosition();
    line.setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    line.setCursorPosition(caret);
}

// A menu item's text with its key, as Qt's own menus of text fields give it.
QString withKey(const QString &text, QKeySequence::StandardKey key)
{
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    return shortcut.isEmpty() ? text : text + u'\t' + shortcut;
}

} // namespace

TextFieldPaste::TextFieldPaste(Pasteboard &pasteboard, QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
{
}

TextFieldPaste::~TextFieldPaste()
{
    *m_stop = true;
}

void TextFieldPaste::paste(QWidget *field, bool selection)
{
    std::shared_ptr<PasteboardReader> reader
        = selection ? m_pasteboard.selectionReader(*m_stop) : m_pasteboard.reader(*m_stop);
    const QPointer<QWidget> target(field);
    if (!reader) {
        Q_EMIT pasted(field);
        return;
    }
    const qsizetype limit = qobject_cast<QPlainTextEdit *>(field) ? editorLimit : lineLimit;
    auto promise = std::make_shared<QPromise<Offer>>();
    promise->start();
    promise->future().then(this, [this, target](const Offer &offer) {
        if (offer.tooLarge) {
            Q_EMIT refused(tooLong);
        } else if (offer.text && insert(target, *offer.text)) {
            // An editor's pieces are still going in; the last one tells.
            return;
        }
        Q_EMIT pasted(target.data());
    });
    pastePool().start([promise, reader, stop = m_stop, limit] {
        promise->addResult(*stop ? Offer {} : offeredText(*reader, limit));
        promise->finish();
    });
}

bool TextFieldPaste::insert(const QPointer<QWidget> &field, const QString &text)
{
    // Only a field that still takes text: it may have gone, or turned read-only, meanwhile.
    if (!field || !field->isEnabled() || !editableField(field.data())) {
        return false;
    }
    // The paste is an undo step of its own, apart from the typing before and after it.
    if (auto *line = qobject_cast<QLineEdit *>(field.data())) {
        closeUndoStep(*line);
        line->insert(text);
        closeUndoStep(*line);
        return false;
    }
    auto *editor = qobject_cast<QPlainTextEdit *>(field.data());
    if (!editor || m_pieces.contains(editor)) {
        return false;
    }
    const QTextCursor cursor = editor->textCursor();
    const qsizetype length = editor->document()->characterCount() - 1 + text.size()
                             - (cursor.selectionEnd() - cursor.selectionStart());
    if (length > editorLimit) {
        Q_EMIT refused(tooLong);
        return false;
    }
    PasteReceiver::Paste paste { text, text.size() };
    if (auto *receiver = dynamic_cast<PasteReceiver *>(editor)) {
        // What the editor does to make way is part of the paste, told with its last piece.
        const QSignalBlocker quiet(editor);
        paste = receiver->beginPaste(text);
    }
    const QTextCursor at = editor->textCursor();
    m_pieces.insert(editor, Pieces { at, std::move(paste.text), 0, 0, at.selectionStart(), paste.caret });
    insertPiece(editor);
    return true;
}

void TextFieldPaste::insertPiece(QPlainTextEdit *editor)
{
    Pieces &pieces = m_pieces[editor];
    // Text set from elsewhere meanwhile (the field takes no input now) ends the paste where it
    // got to.
    const bool replaced = pieces.inserted > 0 && editor->document()->characterCount() != pieces.length;
    if (replaced || !editor->isEnabled() || editor->isReadOnly()) {
        // The pieces that went in were not told of yet; text set from elsewhere told itself.
        const bool untold = pieces.inserted > 0 && !replaced;
        m_pieces.remove(editor);
        ended(editor);
        if (untold) {
            Q_EMIT editor->textChanged();
        }
        Q_EMIT pasted(editor);
        return;
    }
    const qsizetype end = pieceEnd(pieces.text, pieces.inserted);
    // One undo step for the whole text, though it goes in over several turns.
    if (pieces.inserted == 0) {
        pieces.cursor.beginEditBlock();
    } else {
        pieces.cursor.joinPreviousEditBlock();
    }
    {
        // The editor tells of the paste once, with its last piece: what its owner does with a
        // change (a note reads its whole text to keep it) is then done once, not for each piece.
        const QSignalBlocker quiet(end < pieces.text.size() ? editor : nullptr);
        pieces.cursor.insertText(
            QStringView(pieces.text).sliced(pieces.inserted, end - pieces.inserted).toString());
        pieces.cursor.endEditBlock();
    }
    pieces.inserted = end;
    pieces.length = editor->document()->characterCount();
    if (pieces.inserted == pieces.text.size() && pieces.caret != pieces.text.size()) {
        pieces.cursor.setPosition(int(pieces.start + pieces.caret));
    }
    editor->setTextCursor(pieces.cursor);
    editor->ensureCursorVisible();
    if (pieces.inserted == pieces.text.size()) {
        m_pieces.remove(editor);
        ended(editor);
        Q_EMIT pasted(editor);
        return;
    }
    const QPointer<QPlainTextEdit> target(editor);
    QTimer::singleShot(piecePause, Qt::PreciseTimer, this, [this, target, editor] {
        if (target) {
            insertPiece(editor);
        } else {
            m_pieces.remove(editor);
            Q_EMIT pasted(nullptr);
        }
    });
}

void TextFieldPaste::ended(QPlainTextEdit *editor)
{
    if (auto *receiver = dynamic_cast<PasteReceiver *>(editor)) {
        receiver->endPaste();
    }
}

bool TextFieldPaste::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        // An editor takes nothing else while a paste goes into it.
        if (!m_pieces.isEmpty() && m_pieces.contains(qobject_cast<QPlainTextEdit *>(editableField(watched)))) {
            return true;
        }
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            if (QWidget *field = editableField(watched)) {
                paste(field);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (auto *click = static_cast<QMouseEvent *>(event);
            click->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            if (QWidget *field = editableField(watched)) {
                // Where the click landed, as Qt's own fields paste: a line edit took its caret
                // there on the press, an editor's caret moves there now.
                if (auto *line = qobject_cast<QLineEdit *>(field)) {
                    line->deselect();
                } else if (auto *editor = qobject_cast<QPlainTextEdit *>(field)) {
                    QPoint at = click->position().toPoint();
                    if (watched == editor) {
                        at = editor->viewport()->mapFrom(editor, at);
                    }
                    editor->setTextCursor(editor->cursorForPosition(at));
                }
                paste(field, true);
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        // Only where the field's own menu would show: a field may have none, or one of its own.
        if (QWidget *field = editableField(watched);
            field && field->contextMenuPolicy() == Qt::DefaultContextMenu) {
            showMenu(field, static_cast<QContextMenuEvent *>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TextFieldPaste::showMenu(QWidget *field, QContextMenuEvent *event)
{
    // What the field can do now and how, for a line edit or a plain text editor alike.
    struct Edits
    {
        bool undo = false;
        bool redo = false;
        bool cut = false;
        bool remove = false;
        bool selectAll = false;
        std::function<void()> doUndo, doRedo, doCut, doCopy, doRemove, doSelectAll;
    } edits;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // A password is neither cut nor copied.
        const bool shown = line->echoMode() == QLineEdit::Normal;
        edits = { line->isUndoAvailable(), line->isRedoAvailable(), shown && line->hasSelectedText(),
                  line->hasSelectedText(), !line->text().isEmpty(),
                  [line] { line->undo(); }, [line] { line->redo(); }, [line] { line->cut(); },
                  [line] { line->copy(); }, [line] { line->del(); }, [line] { line->selectAll(); } };
    } else if (auto *editor = qobject_cast<QPlainTextEdit *>(field)) {
        const bool selected = editor->textCursor().hasSelection();
        // Cut and Delete act as their keys do, so that an editor that takes those keys its own way
        // (a note drops the whole of a long text at once) does the same from its menu.
        const auto press = [editor](QKeyCombination key) {
            QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
            QCoreApplication::sendEvent(editor, &event);
        };
        edits = { editor->document()->isUndoAvailable(), editor->document()->isRedoAvailable(), selected,
                  selected, !editor->document()->isEmpty(),
                  [editor] { editor->undo(); }, [editor] { editor->redo(); },
                  [editor, press] {
                      const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Cut);
                      if (keys.isEmpty()) {
                          editor->cut();
                      } else {
                          press(keys.first()[0]);
                      }
                  },
                  [editor] { editor->copy(); }, [press] { press(QKeyCombination(Qt::Key_Delete)); },
                  [editor] { editor->selectAll(); } };
    } else {
        return;
    }
    auto *menu = new QMenu(field);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString &text, bool enabled, const std::function<void()> &run) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, run);
    };
    const QPointer<QWidget> target(field);
    add(withKey(u"&Undo"_s, QKeySequence::Undo), edits.undo, edits.doUndo);
    add(withKey(u"&Redo"_s, QKeySequence::Redo), edits.redo, edits.doRedo);
    menu->addSeparator();
    add(withKey(u"Cu&t"_s, QKeySequence::Cut), edits.cut, edits.doCut);
    add(withKey(u"&Copy"_s, QKeySequence::Copy), edits.cut, edits.doCopy);
    add(withKey(u"&Paste"_s, QKeySequence::Paste), true, [this, target] {
        if (target) {
            paste(target.data());
        }
    });
    add(u"Delete"_s, edits.remove, edits.doRemove);
    menu->addSeparator();
    add(withKey(u"Select All"_s, QKeySequence::SelectAll), edits.selectAll, edits.doSelectAll);
    menu->popup(event->globalPos());
}
