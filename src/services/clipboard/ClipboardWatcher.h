#pragma once

#include <QtGlobal>

class ClipboardStore;
class Pasteboard;

// Records what the user copies into the clipboard history, once a second while capture is on.
// Only copies made while capturing are recorded: the pasteboard's change count at the moment
// capture starts marks what came before.
class ClipboardWatcher
{
public:
    // Takes the pasteboard's current count, with capture on or off as it is at this moment, so
    // a copy made before the first tick counts when capture is on. Without a pasteboard it
    // never records anything.
    ClipboardWatcher(Pasteboard *pasteboard, ClipboardStore &history, bool capturing);

    // One heartbeat: when `capturing`, records a copy made since the last look. A failure to
    // record throws DomainError; the copy is not looked at again.
    void tick(bool capturing);

private:
    Pasteboard *m_pasteboard;
    ClipboardStore &m_history;
    qint64 m_count = 0;
    bool m_capturing = false;
};
