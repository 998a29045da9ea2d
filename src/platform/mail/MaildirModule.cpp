/*
 * Hands out a new MaildirInbox for the folder, which its constructor does not touch.
 */
#include "platform/mail/MaildirModule.h"

#include "platform/mail/MaildirInbox.h"

std::unique_ptr<MailSource> MaildirModule::createInbox(const QString &folder)
{
    return std::make_unique<MaildirInbox>(folder);
}
