#pragma once

#include "model/DockWidget.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QDateTime>

class MediaService;

// What the connected player plays, with playback controls, in the mini, timeline or video form
// of the widget's kind; it draws again whenever the media service publishes. Until those are
// drawn, it shows the kind's symbol over the widget's title or name.
class NowPlayingTile : public BasicTile
{
    Q_OBJECT

public:
    NowPlayingTile(const DockWidget &widget, QDateTime now, MediaService &media, QObject *parent = nullptr);

    const QDateTime &now() const { return m_now; }

private:
    QDateTime m_now;
};
