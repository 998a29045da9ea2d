#include "ui/windows/ZoomMeetingTile.h"

#include "services/windows/ZoomMeetingService.h"

ZoomMeetingTile::ZoomMeetingTile(ZoomMeetingService &meeting, QObject *parent)
    : BasicTile(QStringLiteral("Zoom Meetings"), QStringLiteral("video.fill"),
                ThemeColor::hue(ThemeColor::Hue::cyan), parent)
{
    connect(&meeting, &ZoomMeetingService::changed, this, &TileView::changed);
}
