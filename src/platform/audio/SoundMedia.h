#pragma once

#include "model/audio/AmbientGenerator.h"
#include "model/audio/NoiseGenerator.h"

#include <QObject>
#include <QString>
#include <QtPlugin>
#include <memory>

// A running measurement of the default input. Levels and a failure arrive on the main thread;
// releasing it stops the input.
class InputLevelTap : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The input is running; levels follow.
    void started();
    // The level of the latest 4096 frames, 0 to 1.
    void level(float value);
    // The input stopped with an error; no level follows.
    void failed(const QString &message);
    // The input that ran stopped with the sound server; it starts again by itself (started())
    // once the server is back, and the sentence says so meanwhile.
    void interrupted(const QString &message);
    // There is no input to measure; nothing follows.
    void noInput();
};

// One sound playing on the default output until released.
class SoundPlayback : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // 0 to 1, applied at once.
    virtual void setVolume(float volume) = 0;

Q_SIGNALS:
    // The sound server took the sound: it plays.
    void started();
    // The sound could not start, or stopped with an error; the sentence says which.
    void failed(const QString &message);
};

// What the sound module offers: the input level and background sounds on the desktop's sound
// server, whose client library (with FFmpeg's for sound files) only that module links. Each tap
// and sound runs on a thread of its own, so the main thread is not woken while they play.
class SoundMedia
{
public:
    virtual ~SoundMedia() = default;

    // Starts measuring the default input; null, or a tap that tells noInput, when there is none.
    virtual std::unique_ptr<InputLevelTap> inputLevel() = 0;
    // Plays the whole file at `path` in a loop without a gap until released, decoded as it plays.
    virtual std::unique_ptr<SoundPlayback> loop(const QString &path, float volume) = 0;
    // Plays generated noise from the generator's start: 44.1 kHz, the same sample on both sides.
    virtual std::unique_ptr<SoundPlayback> noise(NoiseKind kind, float volume) = 0;
    // Plays an ambient sound from its generator's start.
    virtual std::unique_ptr<SoundPlayback> ambient(AmbientKind kind, float volume) = 0;

    // The loaded module, or null (logged) when it cannot be loaded.
    static SoundMedia *load();

    static const QString couldNotStartSentence;
    // A sound that played and whose sound server went away, or ended the sound itself.
    static const QString serverGoneSentence;
    static const QString endedByServerSentence;
    // The microphone that could not be opened.
    static const QString microphoneUnopenedSentence;
    // The microphone waiting for the sound server to come back.
    static const QString microphoneAwaySentence;
};

#define SoundMedia_iid "com.brackenfold.Halvorn.SoundMedia/1"
Q_DECLARE_INTERFACE(SoundMedia, SoundMedia_iid)
