#pragma once

#include "ui/shell/PasteReceiver.h"

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <vector>

class QTextDocument;

// The editor of a note. It keeps the note's text as QTextDocument::toPlainText gives it, changed
// as the document changes, so that nothing copies a long note out of the document again at
// every edit; what it copies, to the clipboard and to the desktop's selection at every selection
// (Select All among them), comes from that text too, where Qt's own copies the selection into a
// document of its own first. A long note then costs an edit no more than the edit itself.
//
// An edit of the whole text (all of it selected, then deleted, cut or typed over) does not take
// the text out of the document: the document costs that a step for each line, and readers of
// the screen a string as long as the text. The editor goes on in a fresh document instead,
// keeping the whole one as it was, and undo turns back to it as one step, redo forward again.
// So does a paste over a long part of the text longer than what it leaves, and a long paste into
// a short note: what is left of the text goes in with the paste, and its undo takes nothing out.
class NoteEditor : public QPlainTextEdit, public PasteReceiver
{
public:
    explicit NoteEditor(QWidget *parent = nullptr);

    // The text as plain text reads it: a line break between lines, a no-break space as a space.
    const QString &plainText() const { return m_text; }
    // Shows the text in place of what the editor holds.
    void setText(const QString &text);

    Paste beginPaste(const QString &text) override;
    void endPaste() override;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    class Turn;

    // A document the editor has shown, with its text as the editor left it, and the end of the
    // text typed over the whole text before it, while typing on from there adds to that step.
    struct Page
    {
        QTextDocument *document = nullptr;
        QString text;
        int typedEnd = -1;
    };

    // How a key edits the whole text, selected: none (moves, copies, undoes, or the whole text is
    // not selected), takes it out, cuts it, types over it, or puts a line break in its place.
    enum class WholeEdit
    {
        none,
        remove,
        cut,
        type,
        insert
    };
    WholeEdit wholeEdit(const QKeyEvent &event) const;
    bool wholeTextSelected() const;
    // Whether the key types on at the end of what was typed over the whole text, which Qt's own
    // undo takes back as one step with it.
    bool typesOn(const QKeyEvent &event) const;
    // Goes on in a fresh document in place of the whole text, `edit` then making its first text
    // there, as part of the same undo step.
    void replaceWholeText(const std::function<void()> &edit, bool typed);
    // Goes on in a fresh document, which undo turns back from to the one shown now.
    void turnToFreshPage();
    // Makes `edit` part of the shown document's first text, which undo turns back from.
    void writeStart(const std::function<void()> &edit, bool typed);
    QTextDocument *addPage();
    void watch(QTextDocument &page);
    // Shows the page at `index` as it was left, the caret at its end as after Qt's own undo.
    void turnTo(qsizetype index);
    // Deletes the pages after the one shown, or before it.
    void dropPages(bool after);
    // The text changed from `position` on, what was there first `removed` long.
    void follow(int position, int removed, int);

    std::vector<Page> m_pages;
    qsizetype m_page = 0;
    QString m_text;
    bool m_setting = false;
    bool m_turning = false;
    // The fresh document a paste goes into, its undo held until the paste ends.
    QTextDocument *m_pasting = nullptr;
};
