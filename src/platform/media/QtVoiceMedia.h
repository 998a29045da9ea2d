#pragma once

#include "platform/media/VoiceMedia.h"

// The voice module: the sound server's client library for sound in and out, FFmpeg's libraries
// for the encoder and the decoder.
class QtVoiceMedia : public QObject, public VoiceMedia
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VoiceMedia_iid)
    Q_INTERFACES(VoiceMedia)

public:
    QFuture<MicrophoneSearch> findMicrophone() const override;
    std::unique_ptr<VoiceRecording> recording(const QString &path) override;
    std::unique_ptr<VoicePlayer> player() override;
};
