#include "platform/audio/PulseSoundServerModule.h"

#include "platform/audio/PulseRecordingSource.h"
#include "platform/audio/PulseSoundServer.h"

namespace {

// How long the sound server may take to answer the question for a microphone.
constexpr int soundAnswerTimeout = 2000;

} // namespace

std::unique_ptr<SoundServer> PulseSoundServerModule::connect(Clock &clock, SoundServer::Mirror mirror)
{
    return std::make_unique<PulseSoundServer>(clock, mirror);
}

bool PulseSoundServerModule::recordingSource()
{
    return pulseRecordingSource(soundAnswerTimeout) == MicrophoneSearch::found;
}
