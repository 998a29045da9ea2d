#pragma once

#include "platform/audio/SoundMedia.h"

// The sound module: the input level and background sounds on the desktop's sound server, each on
// a connection of its own, and sound files decoded by FFmpeg's libraries as they play.
class QtSoundMedia : public QObject, public SoundMedia
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundMedia_iid)
    Q_INTERFACES(SoundMedia)

public:
    std::unique_ptr<InputLevelTap> inputLevel() override;
    std::unique_ptr<SoundPlayback> loop(const QString &path, float volume) override;
    std::unique_ptr<SoundPlayback> noise(NoiseKind kind, float volume) override;
    std::unique_ptr<SoundPlayback> ambient(AmbientKind kind, float volume) override;
};
