#include "ui/audio/BackgroundSoundTile.h"

#include "services/audio/BackgroundSounds.h"

BackgroundSoundTile::BackgroundSoundTile(BackgroundSounds &sounds, QObject *parent)
    : BasicTile(QStringLiteral("Background Sounds"), QStringLiteral("waveform"),
                ThemeColor::hue(ThemeColor::Hue::cyan), parent)
{
    connect(&sounds, &BackgroundSounds::changed, this, &TileView::changed);
}
