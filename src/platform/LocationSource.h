#pragma once

#include "model/routines/LocationFix.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <qcoro/qcorotask.h>

// Where this computer is, from the desktop's location service (GeoClue2 through Qt Positioning)
// or another position source. Asked for one position at a time; the answer comes as a signal.
// Main thread.
class LocationSource : public QObject
{
    Q_OBJECT

public:
    enum class Availability {
        // The service answers and may give a position.
        enabled,
        // Location is switched off on this computer, or no location service runs.
        disabled,
        // The service did not answer within its time.
        unresponsive,
    };
    Q_ENUM(Availability)
    enum class Failure {
        // The user or the desktop's policy refused this program the location.
        accessDenied,
        // Anything else the source reports: it went away or failed.
        stopped,
    };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Whether location is on, answered within 10 seconds.
    virtual QCoro::Task<Availability> availability() = 0;
    // Asks for one position; it comes as positionsUpdated, or failed says why not.
    virtual void requestUpdate() = 0;
    // Nobody waits any more: the service may stop locating. An answer under way may still come.
    virtual void stopUpdates() = 0;

    // The desktop's location service with this program's desktop id, from the location module;
    // null when the module cannot be loaded.
    static std::unique_ptr<LocationSource> desktop();
    // The Qt Positioning source of that name ("geoclue2", "nmea") with its parameters, from the
    // location module; null when the module cannot be loaded.
    static std::unique_ptr<LocationSource> create(const QString &name, const QVariantMap &parameters);

Q_SIGNALS:
    // Positions, oldest first.
    void positionsUpdated(const QList<LocationFix> &fixes);
    void failed(LocationSource::Failure failure);
};
