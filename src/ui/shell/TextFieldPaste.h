#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

class Pasteboard;
class QContextMenuEvent;
class QWidget;

// Pastes into the program's text fields without waiting on the clipboard's owner. Qt's own
// paste (Ctrl+V, Shift+Insert, a middle click, and the field's menu, which first asks whether
// there is text to paste) waits on the main thread for the owner's answer, 5 s for each
// question, so a program that froze while it owned the clipboard froze the dock as long. Put on
// the application, this takes those events from every line edit and plain text editor and reads
// the text on a worker through the pasteboard's own reader, which gives up after 2 s; the text
// goes in once it came, when the field still takes it. The fields' menus are the same items
// without that question.
class TextFieldPaste : public QObject
{
    Q_OBJECT

public:
    explicit TextFieldPaste(Pasteboard &pasteboard, QObject *parent = nullptr);
    // Readings under way give up at once; their text goes nowhere.
    ~TextFieldPaste() override;

    TextFieldPaste(const TextFieldPaste &) = delete;
    TextFieldPaste &operator=(const TextFieldPaste &) = delete;

    // Reads the clipboard (or, with `selection`, what is selected anywhere) and inserts its
    // text into `field`, a line edit or a plain text editor, once read.
    void paste(QWidget *field, bool selection = false);

Q_SIGNALS:
    // A reading ended: its text was inserted, or there was none to insert.
    void pasted(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenu(QWidget *field, QContextMenuEvent *event);
    void insert(const QPointer<QWidget> &field, const QString &text);

    Pasteboard &m_pasteboard;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};
