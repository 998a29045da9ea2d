/*
 * Holds the sentences shown when a sound or the microphone fails, and fetches the sound module by
 * its name.
 */
#include "platform/audio/SoundMedia.h"

#include "platform/PluginModule.h"

const QString SoundMedia::couldNotStartSentence = QStringLiteral("The selected sound could not start.");
const QString SoundMedia::serverGoneSentence = QStringLiteral(
    "The sound stopped because the sound server went away. Press Play Sound once it is running again.");
const QString SoundMedia::endedByServerSentence
    = QStringLiteral("The sound server ended the sound. Press Play Sound to start it again.");
const QString SoundMedia::microphoneUnopenedSentence = QStringLiteral(
    "The microphone could not be opened. Check that the sound server is running and the input is connected.");

// Unlike the sentences for a sound that stopped, this one asks nothing of the user: the input
// restarts by itself and started() follows.
const QString SoundMedia::microphoneAwaySentence
    = QStringLiteral("The sound server went away; the input level comes back by itself once it runs again.");

SoundMedia *SoundMedia::load()
{
    return PluginModule::load<SoundMedia>(QStringLiteral("sounds"));
}
