/*
 * Builds the service and gives it a tick that does nothing.
 */
#include "system/WallpaperService.h"

WallpaperService::WallpaperService(QObject *parent)
    : QObject(parent)
{
}

void WallpaperService::tick(AppStore &) { }
