#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/tiles/host/TileView.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class TileClock;
struct WidgetContext;

// The tile of the timer, stopwatch, pomodoro, posture and exercise widgets: the kind's symbol
// and a caption over the clock, time left or, for a stopwatch, time counted with its tenths. A
// started stopwatch redraws itself ten times a second on the store's tile clock, except on a
// diagnostic store, which draws it once at the instant it is given.
class TimerTile : public TileView
{
    Q_OBJECT

public:
    explicit TimerTile(const WidgetContext &context, QObject *parent = nullptr);
    ~TimerTile() override;

    const QString &caption() const { return m_caption; }
    // The instant the clock shows now.
    QDateTime instant() const { return m_instant; }
    // The clock text at that instant: "04:59", "1:02:03", "01:23.4".
    QString clockText() const;
    // Whether the tile redraws ten times a second on its own.
    bool isLive() const { return !m_clock.isNull(); }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    void follow(const QDateTime &now);

    DockWidget m_widget;
    QString m_symbol;
    QString m_caption;
    QDateTime m_instant;
    QPointer<TileClock> m_clock;
};
