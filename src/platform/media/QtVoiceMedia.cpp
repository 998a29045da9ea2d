#include "platform/media/QtVoiceMedia.h"

#include "platform/media/QtVoicePlayer.h"
#include "platform/media/QtVoiceRecording.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool QtVoiceMedia::hasMicrophone() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

std::unique_ptr<VoiceRecording> QtVoiceMedia::recording(const QString &path)
{
    return std::make_unique<QtVoiceRecording>(path);
}

std::unique_ptr<VoicePlayer> QtVoiceMedia::player()
{
    return std::make_unique<QtVoicePlayer>();
}
