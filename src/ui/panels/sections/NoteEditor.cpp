#include "ui/panels/sections/NoteEditor.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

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

} // namespace

NoteEditor::NoteEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &NoteEditor::follow);
}

void NoteEditor::setText(const QString &text)
{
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
