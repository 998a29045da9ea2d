#pragma once

#include "platform/MailSource.h"

// A Maildir inbox: the unread count of new/ and cur/ (a message in cur/ is read once its name
// carries the "S" flag) and the 20 newest messages by delivery time, with their Subject and From
// decoded from MIME encoded-words. Only regular files count: links are never followed and a
// FIFO never blocks. At most the first 64 KB of each listed message is read. Safe on any thread.
class MaildirInbox : public MailSource
{
public:
    static constexpr int listed = 20;
    static constexpr qint64 headerLimit = 64 * 1024;

    explicit MaildirInbox(QString folder);

    QString folder() const override { return m_folder; }
    bool isAvailable() const override;
    MailboxRead read(std::stop_token stop) override;

    // The sentence for a folder that is not a Maildir.
    static QString missingSentence(const QString &folder);

private:
    QString m_folder;
};
