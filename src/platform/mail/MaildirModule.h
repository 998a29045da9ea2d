#pragma once

#include "platform/mail/MailModule.h"

#include <QObject>

// The mail module: Maildir inboxes, with GMime decoding their headers.
class MaildirModule : public QObject, public MailModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MailModule_iid)
    Q_INTERFACES(MailModule)

public:
    std::unique_ptr<MailSource> createInbox(const QString &folder) override;
};
