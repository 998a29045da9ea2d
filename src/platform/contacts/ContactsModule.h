#pragma once

#include "platform/ContactsSource.h"

#include <QtPlugin>
#include <memory>

// What the contacts module offers: the desktop's address books, whose client library only that
// module links.
class ContactsModule
{
public:
    virtual ~ContactsModule() = default;

    virtual std::unique_ptr<ContactsSource> createSource() = 0;
};

#define ContactsModule_iid "com.brackenfold.Halvorn.ContactsModule/1"
Q_DECLARE_INTERFACE(ContactsModule, ContactsModule_iid)
