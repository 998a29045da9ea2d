#pragma once

#include "ui/tiles/host/TileView.h"

#include <QStringList>

class ZoomMeetingService;

// The dock tile of a Zoom meeting, read-only: a camera, "ZOOM" and the meeting's duration over
// the four toolbar controls (those Zoom does not offer now muted) and the participant count, or
// over a hint while no control was found. It draws again whenever the service publishes.
class ZoomMeetingTile : public TileView
{
    Q_OBJECT

public:
    explicit ZoomMeetingTile(ZoomMeetingService &meeting, QObject *parent = nullptr);

    // The words the tile draws, in order.
    QStringList texts() const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    QString accessibleLabel() const override;

private:
    ZoomMeetingService &m_meeting;
};
