#include "platform/location/PositionWorker.h"

#include <QGeoPositionInfo>
#include <cmath>

Q_LOGGING_CATEGORY(lcLocation, "halvorn.platform.location")

namespace {

// The source gives up on a single request after this long; it must not give up before the
// callers' own time-out, which decides what they are told.
constexpr int requestTimeoutMs = 30'000;

LocationFix fix(const QGeoPositionInfo &info)
{
    LocationFix result;
    result.coordinate = { info.coordinate().latitude(), info.coordinate().longitude() };
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        result.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    }
    result.timestamp = info.timestamp();
    return result;
}

} // namespace

PositionWorker::PositionWorker(const QString &name, const QVariantMap &parameters)
    : m_name(name)
    , m_parameters(parameters)
{
}

void PositionWorker::request()
{
    if (!m_source) {
        m_source = QGeoPositionInfoSource::createSource(m_name, m_parameters, this);
        if (!m_source) {
            qCWarning(lcLocation).noquote() << "Qt Positioning has no position source" << m_name;
            Q_EMIT failed(LocationSource::Failure::stopped);
            return;
        }
        // The town is enough for weather; satellites would only cost power and time.
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { Q_EMIT updated({ fix(info) }); });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &PositionWorker::sourceFailed);
    }
    m_source->requestUpdate(requestTimeoutMs);
}

void PositionWorker::stop()
{
    if (m_source) {
        m_source->stopUpdates();
    }
}

void PositionWorker::sourceFailed(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError) {
        return;
    }
    // The source has stopped its client by itself; the callers' own time-out decides.
    if (error == QGeoPositionInfoSource::UpdateTimeoutError) {
        return;
    }
    qCInfo(lcLocation) << "The position source" << m_name << "failed with error" << int(error);
    // A source that failed keeps its request running until its own time-out and would ignore
    // the next one: a new request starts over with a new source.
    m_source->disconnect(this);
    m_source->deleteLater();
    m_source = nullptr;
    Q_EMIT failed(error == QGeoPositionInfoSource::AccessError ? LocationSource::Failure::accessDenied
                                                               : LocationSource::Failure::stopped);
}
