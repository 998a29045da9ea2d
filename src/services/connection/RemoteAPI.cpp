#include "services/connection/RemoteAPI.h"

#include "model/DomainError.h"

#include <QUrl>
#include <cmath>

namespace {

// This build has no service readers yet: a reading that passes the checks ends here, with a
// sentence the widget can show instead of a figure.
RemoteValue withoutReader()
{
    throw DomainError::invalid(QStringLiteral("Service readers are not available in this build."));
}

// Spaces of every kind and tabs, but not line breaks: a name that is only a line break is
// still a name.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedCity(const QString &city)
{
    qsizetype begin = 0;
    qsizetype end = city.size();
    while (begin < end && isBlank(city[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(city[end - 1])) {
        --end;
    }
    return city.mid(begin, end - begin);
}

} // namespace

namespace RemoteAPI {

QCoro::Task<RemoteValue> metric(DockWidget widget)
{
    const QString endpoint = widget.options.value(QStringLiteral("endpoint"));
    if (endpoint.isEmpty() || !QUrl(endpoint, QUrl::StrictMode).isValid()) {
        throw DomainError::invalid(QStringLiteral("Connect this widget in its settings."));
    }
    co_return withoutReader();
}

QCoro::Task<RemoteValue> weather(QString city, bool)
{
    if (trimmedCity(city).isEmpty()) {
        throw DomainError::invalid(QStringLiteral("Choose a city."));
    }
    co_return withoutReader();
}

QCoro::Task<RemoteValue> forecast(double latitude, double longitude, QString, bool)
{
    const bool valid = std::isfinite(latitude) && std::abs(latitude) <= 90 && std::isfinite(longitude)
        && std::abs(longitude) <= 180;
    if (!valid) {
        throw DomainError::invalid(QStringLiteral("Invalid weather location."));
    }
    co_return withoutReader();
}

} // namespace RemoteAPI
