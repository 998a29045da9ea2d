#pragma once

// What looking for an input to record from found: one, none on a sound server that answered, no
// sound server that answered, or no voice module to ask with.
enum class MicrophoneSearch
{
    found,
    noMicrophone,
    noSoundServer,
    notInstalled
};
