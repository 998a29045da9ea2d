#pragma once

#include "platform/LocationSource.h"

class PositionWorker;
class QThread;

// A Qt Positioning source, run by a PositionWorker on a thread of its own. For "geoclue2",
// location counts as switched off when GeoClue2 is not on the system bus or offers no accuracy
// at all (the desktop's location switch is off); other sources are always on.
class QtLocationSource : public LocationSource
{
    Q_OBJECT

public:
    QtLocationSource(const QString &name, const QVariantMap &parameters, QObject *parent = nullptr);
    ~QtLocationSource() override;

    QCoro::Task<Availability> availability() override;
    void requestUpdate() override;
    void stopUpdates() override;

private:
    QString m_name;
    QThread *m_thread = nullptr;
    PositionWorker *m_worker = nullptr;
};
