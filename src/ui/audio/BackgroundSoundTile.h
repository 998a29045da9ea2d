#pragma once

#include "ui/tiles/host/TileView.h"

#include <QStringList>

class BackgroundSounds;

// The selected background sound between its neighbours in the preset list, and whether it
// plays. It has no control of its own: a click opens the widget's panel. It draws again
// whenever the sounds publish.
class BackgroundSoundTile : public TileView
{
    Q_OBJECT

public:
    explicit BackgroundSoundTile(BackgroundSounds &sounds, QObject *parent = nullptr);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

    // The names shown: before, current (Rain for a kind that is no preset), after.
    QStringList names() const;
    // "pause.fill" while playing, else "play.fill".
    QString symbol() const;

private:
    BackgroundSounds &m_sounds;
};
