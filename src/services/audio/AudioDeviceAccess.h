#pragma once

#include "services/audio/AudioEndpoint.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// How the audio devices model reads and changes the machine's devices; tests give it their own.
// Reads answer at once; a change answers later, on the main thread. Main thread only.
class AudioDeviceAccess : public QObject
{
    Q_OBJECT

public:
    // The sentence of a failed change; empty when it was made.
    using Done = std::function<void(const QString &error)>;

    static const QString disconnectedSentence;
    static const QString rejectedSentence;
    static const QString invalidVolumeSentence;
    static const QString noSoftwareVolumeSentence;
    static const QString hardwareVolumeSentence;
    static const QString unrestoredSentence;

    using QObject::QObject;

    // The devices of one direction, sorted by name; never fails (an unreadable list is empty).
    virtual QList<AudioEndpoint> endpoints(bool input) const = 0;
    // The identifier of the default device of one direction; 0 when it cannot be read.
    virtual quint32 defaultDevice(bool input) const = 0;

    // Whether a view shows the devices now. While none does, an access may stop following them,
    // so that nothing wakes the program for changes nobody sees; its reads then answer what it
    // last knew.
    virtual void setWatched(bool watched) { Q_UNUSED(watched) }

    // Makes a listed device the default of its direction. `done` never runs once `context` is
    // gone.
    virtual void select(quint32 id, bool input, QObject *context, Done done) = 0;
    // Sets a device's volume, 0 to 1 (clamped; not finite fails).
    virtual void volume(float volume, const AudioEndpoint &device, QObject *context, Done done) = 0;
    virtual void mute(bool muted, const AudioEndpoint &device, QObject *context, Done done) = 0;

Q_SIGNALS:
    // A device, a default device, a volume or a mute changed, here or elsewhere.
    void changed();
};
