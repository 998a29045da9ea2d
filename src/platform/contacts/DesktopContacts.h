#pragma once

#include "platform/ContactsSource.h"

#include <memory>

// The desktop's address books, through the contacts module, which is loaded with the first
// read. Blocking; for one worker thread at a time.
class DesktopContacts : public ContactsSource
{
public:
    DesktopContacts();
    ~DesktopContacts() override;

    // Throws a DomainError when the module cannot be loaded or the address books reached.
    QList<ContactCard> read(std::stop_token stop, qsizetype limit) override;

private:
    std::unique_ptr<ContactsSource> m_source;
};
