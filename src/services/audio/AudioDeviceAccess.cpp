/*
 * Holds the sentences for failed device changes, defined once so that different implementations of
 * the interface can report the same text; an empty string passed to `done` means success, so a
 * sentence that stands for a failure must not be empty.
 */
#include "services/audio/AudioDeviceAccess.h"

const QString AudioDeviceAccess::disconnectedSentence = QStringLiteral("That audio device is no longer connected.");
const QString AudioDeviceAccess::rejectedSentence = QStringLiteral(
    "The audio device rejected the change. It may have disconnected or require hardware controls.");
const QString AudioDeviceAccess::invalidVolumeSentence = QStringLiteral("Invalid audio volume.");
const QString AudioDeviceAccess::noSoftwareVolumeSentence
    = QStringLiteral("This device does not offer software volume control.");
const QString AudioDeviceAccess::hardwareVolumeSentence
    = QStringLiteral("Use this device\u2019s hardware volume controls.");
const QString AudioDeviceAccess::unrestoredSentence
    = QStringLiteral("Volume could not be fully restored after a device error. Check Sound Settings.");
