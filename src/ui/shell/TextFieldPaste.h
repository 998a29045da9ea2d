#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <atomic>
#include <memory>
#include <optional>

class Pasteboard;
class QContextMenuEvent;
class QPlainTextEdit;
class QWidget;

// Pastes into the program's text fields without waiting on the clipboard's owner. Qt's own
// paste (Ctrl+V, Shift+Insert, a middle click, and the field's menu, which first asks whether
// there is text to paste) waits on the main thread for the owner's answer, 5 s for each
// question, so a program that froze while it owned the clipboard froze the dock as long. Put on
// the application, this takes those events from every line edit and plain text editor and reads
// the text on a worker through the pasteboard's own reader, which gives up after 2 s; the text
// goes in once it came, when the field still takes it, as one undo step; a long text goes into
// an editor a piece per turn of the event loop, the editor taking no other input meanwhile and
// telling of the change once, with the last piece (an editor that is a PasteReceiver hears of
// the paste's start and end). The fields' menus are the same items without that question.
class TextFieldPaste : public QObject
{
    Q_OBJECT

public:
    // What the clipboard's owner offers: its text, or none, marked too large when it offered
    // more than the field takes.
    struct Offer
    {
        std::optional<QString> text;
        bool tooLarge = false;
    };

    explicit TextFieldPaste(Pasteboard &pasteboard, QObject *parent = nullptr);
    // Readings under way give up at once; their text goes nowhere.
    ~TextFieldPaste() override;

    TextFieldPaste(const TextFieldPaste &) = delete;
    TextFieldPaste &operator=(const TextFieldPaste &) = delete;

    // Reads the clipboard (or, with `selection`, what is selected anywhere) and inserts its
    // text into `field`, a line edit or a plain text editor, once read.
    void paste(QWidget *field, bool selection = false);

Q_SIGNALS:
    // A paste ended: its text is in, there was none to insert, or it was refused. `field` is
    // null when the field went meanwhile.
    void pasted(QWidget *field);
    // A paste was refused: the sentence says why and what to do.
    void refused(const QString &sentence);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenu(QWidget *field, QContextMenuEvent *event);
    // Whether the text goes into an editor in pieces, still to come.
    bool insert(const QPointer<QWidget> &field, const QString &text);
    void insertPiece(QPlainTextEdit *editor);
    // The paste into the editor ended, whole or not.
    static void ended(QPlainTextEdit *editor);

    // A paste going into an editor: where, what, how much is in, the editor's length then, and
    // where the caret ends, counted from where the first piece went in.
    struct Pieces
    {
        QTextCursor cursor;
        QString text;
        qsizetype inserted = 0;
        int length = 0;
        int start = 0;
        qsizetype caret = 0;
    };

    Pasteboard &m_pasteboard;
    QHash<QPlainTextEdit *, Pieces> m_pieces;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};
