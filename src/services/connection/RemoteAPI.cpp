#include "services/connection/RemoteAPI.h"

#include "model/DomainError.h"
#include "model/ProbeCounters.h"
#include "model/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ServiceCall.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <memory>
#include <qcoro/qcorosignal.h>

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

QNetworkAccessManager &session()
{
    thread_local QNetworkAccessManager *manager = nullptr;
    thread_local std::unique_ptr<QNetworkAccessManager> owned;
    if (!manager) {
        QCoreApplication *application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread()) {
            // Gone with the application, before the thread's own storage is torn down.
            manager = new QNetworkAccessManager(application);
        } else {
            owned = std::make_unique<QNetworkAccessManager>();
            manager = owned.get();
        }
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager;
}

QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token, std::optional<QJsonObject> body,
                             bool bearer, QMap<QString, QString> headers)
{
    ProbeCounters::bump(Probe::networkRequest);
    const ServiceRequest request = HTTPContract::request(url, token, body, bearer, headers);
    const auto call = std::make_unique<ServiceCall>(request, Clock::system());
    if (!call->isFinished()) {
        auto finished = qCoro(call.get(), &ServiceCall::finished);
        co_await finished;
    }
    co_return call->result();
}

QCoro::Task<RemoteValue> metric(DockWidget widget)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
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
