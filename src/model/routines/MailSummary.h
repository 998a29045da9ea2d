#pragma once

#include <QString>

// One inbox message as the Mail widgets show it: never stored.
struct MailSummary
{
    // The Message-ID; the message's zero-based position in the read list when it has none.
    QString id;
    // "No subject" when the message has none.
    QString subject;
    // The From header as written (decoded); empty when the message has none.
    QString sender;

    bool operator==(const MailSummary &) const = default;
};
