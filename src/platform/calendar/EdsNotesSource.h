#pragma once

#include "platform/NotesSource.h"

// The memo lists of evolution-data-server: the memo (VJOURNAL) changed last, by LAST-MODIFIED,
// else CREATED. Blocking; for a worker thread.
class EdsNotesSource : public NotesSource
{
public:
    bool isAvailable(std::stop_token stop) override;
    LatestNote newest(std::stop_token stop) override;

    static QString unreachableSentence();
};
