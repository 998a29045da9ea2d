#include "ui/shell/TextFieldPaste.h"

#include "model/common/BlockingPool.h"
#include "platform/Pasteboard.h"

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
#include <QStringDecoder>
#include <QTextCursor>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// More than any field takes; a larger offer is not read.
constexpr qsizetype pasteLimit = 4 * 1024 * 1024;

// Plain text, UTF-8 forms first; STRING is Latin-1.
const QByteArrayList utf8Texts = { "UTF8_STRING", "text/plain;charset=utf-8", "text/plain" };
const QByteArray latin1Text = "STRING";

// The text the owner offers, none when it offers none, refuses every form of it, does not answer
// in time, offers more than a field takes or sends what is not text.
std::optional<QString> offeredText(PasteboardReader &reader)
{
    const QList<QByteArray> targets = reader.targets();
    for (const QByteArray &target : utf8Texts) {
        if (!targets.contains(target)) {
            continue;
        }
        const PasteboardData data = reader.read(target, pasteLimit);
        if (data.tooLarge) {
            return std::nullopt;
        }
        // An owner may refuse one form of its text and give another.
        if (!data.bytes) {
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(*data.bytes);
        if (!decoder.hasError()) {
            return text;
        }
    }
    if (targets.contains(latin1Text)) {
        const PasteboardData data = reader.read(latin1Text, pasteLimit);
        if (data.bytes) {
            return QString::fromLatin1(*data.bytes);
        }
    }
    return std::nullopt;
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
// no need, as replacing the selection starts a step anyway.
void closeUndoStep(QLineEdit &line)
{
    if (line.hasSelectedText() || line.text().isEmpty()) {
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
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    promise->future().then(this, [this, target](const std::optional<QString> &text) {
        if (text) {
            insert(target, *text);
        }
        Q_EMIT pasted(target.data());
    });
    pastePool().start([promise, reader, stop = m_stop] {
        promise->addResult(*stop ? std::nullopt : offeredText(*reader));
        promise->finish();
    });
}

void TextFieldPaste::insert(const QPointer<QWidget> &field, const QString &text)
{
    // Only a field that still takes text: it may have gone, or turned read-only, meanwhile.
    if (!field || !field->isEnabled() || !editableField(field.data())) {
        return;
    }
    // The paste is an undo step of its own, apart from the typing before and after it.
    if (auto *line = qobject_cast<QLineEdit *>(field.data())) {
        closeUndoStep(*line);
        line->insert(text);
        closeUndoStep(*line);
    } else if (auto *editor = qobject_cast<QPlainTextEdit *>(field.data())) {
        QTextCursor cursor = editor->textCursor();
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
    }
}

bool TextFieldPaste::eventFilter(QObject *watched, QEvent *event)
{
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
        edits = { editor->document()->isUndoAvailable(), editor->document()->isRedoAvailable(), selected,
                  selected, !editor->document()->isEmpty(),
                  [editor] { editor->undo(); }, [editor] { editor->redo(); }, [editor] { editor->cut(); },
                  [editor] { editor->copy(); }, [editor] { editor->textCursor().removeSelectedText(); },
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
