#pragma once

#include "platform/MailSource.h"

#include <QString>
#include <QtPlugin>
#include <memory>

// What the mail module offers: the Maildir reader, whose header decoder only that module links.
class MailModule
{
public:
    virtual ~MailModule() = default;

    virtual std::unique_ptr<MailSource> createInbox(const QString &folder) = 0;
};

#define MailModule_iid "com.brackenfold.Halvorn.MailModule/1"
Q_DECLARE_INTERFACE(MailModule, MailModule_iid)
