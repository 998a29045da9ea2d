#pragma once

#include "platform/audio/SoundServerModule.h"

#include <QObject>

// The sound server module: PulseAudio's client library (PipeWire's pulse server answers it too).
class PulseSoundServerModule : public QObject, public SoundServerModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundServerModule_iid)
    Q_INTERFACES(SoundServerModule)

public:
    std::unique_ptr<SoundServer> connect(Clock &clock, SoundServer::Mirror mirror) override;
    bool recordingSource() override;
};
