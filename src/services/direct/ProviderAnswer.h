#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/direct/DirectProvider.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// What a direct provider's answer shows: the figure, its subtitle, the detail line, the chart
// series, the labelled figures and the list rows. Failures throw DomainError with the sentence
// the widget shows; the shared helpers' sentences pass unchanged. Pure; any thread.
namespace ProviderAnswer {

inline constexpr QLatin1StringView defaultSymbol { "cloud.sun.fill" };

// The value of one answer of the provider for the configured widget, stamped `now`.
RemoteValue decode(DirectProvider provider, const QJsonValue &answer, const DockWidget &widget,
                   const QDateTime &now);

// A saved Dub link as a row; none without a text "id".
std::optional<ServiceRow> dubLinkRow(const QJsonObject &link);
// A Dropbox folder entry as a row linking to it on the Dropbox web site; none without a text
// "id" and "name".
std::optional<ServiceRow> dropboxEntryRow(const QJsonObject &entry, const DirectHosts &hosts = {});
// The value of the first header of that name, names compared without regard to case; empty
// when there is none or it has no text value.
QString header(const QJsonArray &headers, const QString &name);

// An amount in a currency's minor units in its major units: no decimals for the yen and its
// kind, three for the dinars, two for every other code.
double majorUnits(double minor, const QString &code);

// The member as a list of objects; none when it is missing, not a list or holds anything else.
std::optional<QJsonArray> objects(const QJsonValue &value);

// A link a row may open, kept as written: only an HTTPS address.
std::optional<QString> rowLink(const QString &text);

} // namespace ProviderAnswer
