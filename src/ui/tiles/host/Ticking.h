#pragma once

#include "ui/tiles/host/TickCadence.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class TileClock;

// Hands a tile's content the instant to draw at its cadence: the start of the current second or
// minute, advancing by exactly one second or minute at each boundary; a still tile gets the
// instant it was made at and no schedule.
class Ticking : public QObject
{
    Q_OBJECT

public:
    Ticking(TickCadence cadence, TileClock &clock, QObject *parent = nullptr);
    ~Ticking() override;

    TickCadence cadence() const { return m_cadence; }
    QDateTime instant() const { return m_instant; }

    // The start of the period of `every` seconds that holds `now`, counted from
    // 1 January 2001 00:00:00 UTC.
    static QDateTime anchor(const QDateTime &now, double every);

Q_SIGNALS:
    // The instant moved on by the beat, or (`afresh`) the clock asked every tile to draw again
    // because it may have jumped.
    void advanced(const QDateTime &instant, bool afresh);

private:
    void follow(const QDateTime &now, bool always);
    double period() const;

    TickCadence m_cadence;
    QPointer<TileClock> m_clock;
    QDateTime m_instant;
};
