#pragma once

#include "platform/LocationSource.h"

#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QObject>
#include <QVariantMap>

// The location module's own category: it uses nothing of the program but its interfaces.
Q_DECLARE_LOGGING_CATEGORY(lcLocation)

// One Qt Positioning source on a thread of its own: the GeoClue2 source reads the service's
// properties with blocking calls, which must never hold up the main thread.
class PositionWorker : public QObject
{
    Q_OBJECT

public:
    PositionWorker(const QString &name, const QVariantMap &parameters);

    // Asks the source for one position, making the source first if there is none.
    void request();
    // Ends continuous updates; the source ends a single request by itself.
    void stop();

Q_SIGNALS:
    void updated(const QList<LocationFix> &fixes);
    void failed(LocationSource::Failure failure);

private:
    void sourceFailed(QGeoPositionInfoSource::Error error);

    QString m_name;
    QVariantMap m_parameters;
    QGeoPositionInfoSource *m_source = nullptr;
};
