#pragma once

#include "platform/audio/MicrophoneSearch.h"

// Whether the session's sound server answers within `timeoutMs` (it is never started for the
// question), and with a source that is not the monitor of an output. Blocks the calling thread
// for as long as the server takes, at most the time given; any thread, a connection of its own.
MicrophoneSearch pulseRecordingSource(int timeoutMs);
