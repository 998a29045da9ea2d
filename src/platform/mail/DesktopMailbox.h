#pragma once

#include "platform/MailSource.h"

#include <QProcessEnvironment>
#include <memory>

// The user's inbox: the Maildir that MAILDIR names, else ~/Maildir. The mail module, which reads
// it, is loaded with the first read.
class DesktopMailbox : public MailSource
{
public:
    explicit DesktopMailbox(const QProcessEnvironment &environment
                            = QProcessEnvironment::systemEnvironment());
    ~DesktopMailbox() override;

    QString folder() const override { return m_folder; }
    bool isAvailable() const override;
    // Throws a DomainError when the module cannot be loaded or the inbox read.
    MailboxRead read(std::stop_token stop) override;

private:
    QString m_folder;
    std::unique_ptr<MailSource> m_inbox;
};
