#pragma once

#include "ui/tiles/simple/BasicTile.h"

class ZoomMeetingService;

// The dock tile of a Zoom meeting, drawn from the meeting service it observes; it draws again
// whenever the service publishes. Until the meeting toolbar is drawn, it shows a camera over
// the widget's name.
class ZoomMeetingTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ZoomMeetingTile(ZoomMeetingService &meeting, QObject *parent = nullptr);
};
