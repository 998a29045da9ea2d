#include "services/system/WallpaperService.h"

WallpaperService::WallpaperService(QObject *parent)
    : QObject(parent)
{
}

QList<DockWidget> WallpaperService::tick(const QList<DockWidget> &, const QDateTime &)
{
    return {};
}
