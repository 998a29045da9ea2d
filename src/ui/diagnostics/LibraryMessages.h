#pragma once

#include <QtGlobal>

// While it lives, what the libraries underneath the program write to the message log (Qt's
// offscreen platform saying it cannot size windows, say) goes to the debug output of the category
// "halvorn.ui.diagnostics.library", off unless asked for, so a mode that prints a report leaves
// standard error to the program's own lines. One at a time, made and ended on the main thread,
// before and after the application object.
class LibraryMessages
{
public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages &) = delete;
    LibraryMessages &operator=(const LibraryMessages &) = delete;

private:
    QtMessageHandler m_previous;
};
