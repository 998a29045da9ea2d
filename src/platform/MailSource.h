#pragma once

#include "model/routines/MailSummary.h"

#include <QList>
#include <QString>
#include <stop_token>

// What one read of the inbox found.
struct MailboxRead
{
    int unread = 0;
    // The newest messages, newest first.
    QList<MailSummary> messages;

    bool operator==(const MailboxRead &) const = default;
};

// The user's local inbox. Both calls block and run on a worker thread; a stop request ends a
// read soon.
class MailSource
{
public:
    virtual ~MailSource() = default;

    // The inbox's folder, as the user names it in messages.
    virtual QString folder() const = 0;
    // Whether the inbox is there.
    virtual bool isAvailable() const = 0;
    // Throws a DomainError when the inbox cannot be read.
    virtual MailboxRead read(std::stop_token stop) = 0;
};
