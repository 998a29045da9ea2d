#pragma once

#include <QString>

// A plain text editor that takes a long paste its own way. TextFieldPaste tells it before the
// first piece of a paste goes in at its cursor, and once the last has (or the paste ended early);
// meanwhile the editor's signals are its own to give. An editor may go on in a fresh document
// when the paste takes the place of most of its text, so that neither the paste nor its undo
// takes the old text out line by line; the text it leaves then goes in with the paste.
class PasteReceiver
{
public:
    // What goes in at the editor's cursor, in pieces, and where the caret ends, counted from
    // where the first piece goes in.
    struct Paste
    {
        QString text;
        qsizetype caret = 0;
    };

    // `text` is to go in over the selection.
    virtual Paste beginPaste(const QString &text) = 0;
    virtual void endPaste() = 0;

protected:
    ~PasteReceiver() = default;
};
