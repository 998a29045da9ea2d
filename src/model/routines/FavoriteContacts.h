#pragma once

#include "model/routines/ContactSummary.h"

#include <QList>
#include <QString>

// The favourite contacts of a Quick Contacts widget: the option "favorites" holds their ids,
// one a line, in the order they were marked.
namespace FavoriteContacts {

inline constexpr QLatin1StringView option { "favorites" };

// Whether a line of the option is exactly `id`.
bool contains(const QString &favorites, const QString &id);
// The option after a press of the contact's star: `id` appended when absent, else every copy of
// it removed; blank lines are dropped either way. Empty when no favourite is left.
QString toggled(const QString &favorites, const QString &id);
// The contacts, in the given order, whose id is one of the favourites.
QList<ContactSummary> chosen(const QList<ContactSummary> &contacts, const QString &favorites);
// The contacts whose name contains the query as typed, ignoring case; all for an empty query.
// The phone, the e-mail address and the id are not searched.
QList<ContactSummary> matching(const QList<ContactSummary> &contacts, const QString &query);

} // namespace FavoriteContacts
