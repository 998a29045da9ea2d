#pragma once

#include "ui/tiles/simple/BasicTile.h"

class BackgroundSounds;

// The play and stop switch of the selected background sound; it draws again whenever the
// sounds publish. Until the switch is drawn, it shows a waveform.
class BackgroundSoundTile : public BasicTile
{
    Q_OBJECT

public:
    explicit BackgroundSoundTile(BackgroundSounds &sounds, QObject *parent = nullptr);
};
