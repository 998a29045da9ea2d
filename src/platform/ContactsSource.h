#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stop_token>

// One card of the address book as read: the photo only when the card holds its bytes.
struct ContactCard
{
    QString id;
    QString name;
    QString phone;
    QString email;
    std::optional<QByteArray> photo;

    bool operator==(const ContactCard &) const = default;
};

// The desktop's address books (evolution-data-server). The read blocks and runs on a worker
// thread; a stop request ends it soon with nothing.
class ContactsSource
{
public:
    virtual ~ContactsSource() = default;

    // The first `limit` cards of each enabled address book by name, the books' enumeration told
    // to stop there; in no particular order across books. Throws a DomainError when the address
    // books cannot be reached.
    virtual QList<ContactCard> read(std::stop_token stop, qsizetype limit) = 0;
};
