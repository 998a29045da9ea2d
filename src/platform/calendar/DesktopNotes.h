#pragma once

#include "platform/NotesSource.h"

#include <memory>

// The desktop's memo lists, through the calendar module, which is loaded with the first call.
// Blocking; for one worker thread at a time.
class DesktopNotes : public NotesSource
{
public:
    DesktopNotes();
    ~DesktopNotes() override;

    bool isAvailable(std::stop_token stop) override;
    // Throws a DomainError when the module cannot be loaded or the memo lists reached.
    LatestNote newest(std::stop_token stop) override;

private:
    NotesSource *notes();

    std::unique_ptr<NotesSource> m_notes;
};
