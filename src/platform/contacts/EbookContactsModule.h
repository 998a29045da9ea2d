/*
 * Lets Qt's plugin loader recognise the module by its interface id and cast the loaded object to
 * ContactsModule.
 */
#pragma once

#include "platform/contacts/ContactsModule.h"

#include <QObject>

// The contacts module: evolution-data-server's address books.
class EbookContactsModule : public QObject, public ContactsModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ContactsModule_iid)
    Q_INTERFACES(ContactsModule)

public:
    std::unique_ptr<ContactsSource> createSource() override;
};
