#pragma once

#include "platform/audio/SoundFiles.h"

#include <QObject>

// The sound file module: files decoded by FFmpeg's libraries as they are read.
class FfmpegSoundFiles : public QObject, public SoundFiles
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundFiles_iid)
    Q_INTERFACES(SoundFiles)

public:
    std::unique_ptr<SoundFile> open(const QString &path) override;
};
