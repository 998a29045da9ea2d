#pragma once

#include <QtGlobal>

// A plain text editor that takes a long paste its own way. TextFieldPaste tells it before the
// first piece of a paste goes in at its cursor, and once the last has (or the paste ended early);
// meanwhile the editor's signals are its own to give. An editor may go on in a fresh document
// when the paste takes the place of most of its text, so that neither the paste nor its undo
// takes the old text out line by line.
class PasteReceiver
{
public:
    // A paste of `length` characters is to go in over the selection, at the editor's cursor
    // once this returns.
    virtual void beginPaste(qsizetype length) = 0;
    virtual void endPaste() = 0;

protected:
    ~PasteReceiver() = default;
};
