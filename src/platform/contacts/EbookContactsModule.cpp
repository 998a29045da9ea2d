/*
 * Gives each caller a new EbookContactsSource that it owns alone.
 */
#include "platform/contacts/EbookContactsModule.h"

#include "platform/contacts/EbookContactsSource.h"

std::unique_ptr<ContactsSource> EbookContactsModule::createSource()
{
    return std::make_unique<EbookContactsSource>();
}
