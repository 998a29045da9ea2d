#pragma once

#include <QPlainTextEdit>
#include <QString>

// The editor of a note. It keeps the note's text as QTextDocument::toPlainText gives it, changed
// as the document changes, so that nothing copies a long note out of the document again at
// every edit; what it copies, to the clipboard and to the desktop's selection at every selection
// (Select All among them), comes from that text too, where Qt's own copies the selection into a
// document of its own first. A long note then costs an edit no more than the edit itself.
class NoteEditor : public QPlainTextEdit
{
public:
    explicit NoteEditor(QWidget *parent = nullptr);

    // The text as plain text reads it: a line break between lines, a no-break space as a space.
    const QString &plainText() const { return m_text; }
    // Shows the text in place of what the editor holds.
    void setText(const QString &text);

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    // The text changed from `position` on, what was there first `removed` long.
    void follow(int position, int removed, int);

    QString m_text;
    bool m_setting = false;
};
