#pragma once

#include <QString>
#include <stop_token>

// The newest note of the desktop's notes store, as read.
struct LatestNote
{
    QString id;
    QString title;
    QString body;

    bool operator==(const LatestNote &) const = default;
};

// The desktop's notes (evolution-data-server's memo lists). Both calls block and run on a
// worker thread; a stop request ends a call soon with nothing.
class NotesSource
{
public:
    virtual ~NotesSource() = default;

    // Whether a memo list answers.
    virtual bool isAvailable(std::stop_token stop) = 0;
    // The most recently changed memo of every enabled memo list; empty fields when there is no
    // memo. Throws a DomainError when the memo lists cannot be reached.
    virtual LatestNote newest(std::stop_token stop) = 0;
};
