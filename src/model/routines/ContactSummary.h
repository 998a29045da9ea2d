#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// One person of the address book as the Quick Contacts widget shows it: never stored.
struct ContactSummary
{
    // The contact's UID in the address book.
    QString id;
    // The full name; "Unnamed contact" when the card has none.
    QString name;
    // The first phone number and the first e-mail address, empty when there is none.
    QString phone;
    QString email;
    // A small PNG thumbnail of the card's own photo; none without one.
    std::optional<QByteArray> image;

    bool operator==(const ContactSummary &) const = default;
};
