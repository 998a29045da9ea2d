#pragma once

#include "platform/ContactsSource.h"

// evolution-data-server's address books through libebook: the first cards of every enabled book
// by full name, walked with a cursor that stops at the limit (a book that offers no cursor is
// read whole and cut), with the photo only when it came with the card: its bytes, or the file the
// service keeps for them in its own folder. A photo named by any other address is never opened.
// Blocking; for a worker thread.
class EbookContactsSource : public ContactsSource
{
public:
    // A photo larger than this is left out rather than decoded.
    static constexpr qsizetype photoLimit = 4 * 1024 * 1024;
    // Cards fetched from the service at a time.
    static constexpr int batch = 100;

    QList<ContactCard> read(std::stop_token stop, qsizetype limit) override;

    static QString unreachableSentence();
};
