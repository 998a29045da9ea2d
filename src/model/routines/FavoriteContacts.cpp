/*
 * Keeps favourite contact ids as lines of one text and filters contact lists by those ids or by
 * name. The text is split afresh on each call, and toggled returns a new text that the caller has
 * to keep.
 */
#include "model/routines/FavoriteContacts.h"

#include <QStringList>

namespace FavoriteContacts {

bool contains(const QString &favorites, const QString &id)
{
    const QStringList pieces = favorites.split(QLatin1Char('\n'));
    return pieces.contains(id);
}

QString toggled(const QString &favorites, const QString &id)
{
    // Toggling "a" in the lines a, b, a leaves b; toggling it again puts it at the end.
    QStringList pieces = favorites.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (pieces.contains(id)) {
        pieces.removeAll(id);
    } else {
        pieces.append(id);
    }
    return pieces.join(QLatin1Char('\n'));
}

QList<ContactSummary> chosen(const QList<ContactSummary> &contacts, const QString &favorites)
{
    // Split once, before the loop. The result follows the order of the contacts, not that of the
    // favourites.
    const QStringList pieces = favorites.split(QLatin1Char('\n'));
    QList<ContactSummary> chosen;
    for (const ContactSummary &contact : contacts) {
        if (pieces.contains(contact.id)) {
            chosen.append(contact);
        }
    }
    return chosen;
}

QList<ContactSummary> matching(const QList<ContactSummary> &contacts, const QString &query)
{
    if (query.isEmpty()) {
        return contacts;
    }
    QList<ContactSummary> kept;
    for (const ContactSummary &contact : contacts) {
        if (contact.name.contains(query, Qt::CaseInsensitive)) {
            kept.append(contact);
        }
    }
    return kept;
}

} // namespace FavoriteContacts
