/*
 * Gives callers silent taps and sounds and keeps a guarded pointer to each, so a test can reach an
 * object its caller owns. Looped files, noises and ambient sounds go through one helper that
 * stores the request as a text with its volume. Microphone requests queue up until the test
 * answers them in one batch.
 */
#pragma once

#include "platform/audio/SoundMedia.h"
#include "services/audio/MicrophoneAccess.h"

#include <QList>
#include <QPointer>

// The sound module in memory: taps and sounds the test drives, each recorded as it is made.
class MemorySoundMedia : public SoundMedia
{
public:
    class Tap : public InputLevelTap
    {
    public:
        using InputLevelTap::InputLevelTap;
    };
    class Playback : public SoundPlayback
    {
    public:
        QString what;
        float volume = 0;
        void setVolume(float value) override { volume = value; }
    };

    // Whether the machine has an input.
    bool hasInput = true;
    // The caller owns the tap: an entry turns null when the tap is destroyed, but stays in the
    // list, so the length counts the taps ever made.
    QList<QPointer<Tap>> taps;
    QList<QPointer<Playback>> sounds;

    std::unique_ptr<InputLevelTap> inputLevel() override
    {
        if (!hasInput) {
            return nullptr;
        }
        auto tap = std::make_unique<Tap>();
        taps.append(tap.get());
        return tap;
    }
    std::unique_ptr<SoundPlayback> loop(const QString &path, float volume) override
    {
        return made(QStringLiteral("file ") + path, volume);
    }
    std::unique_ptr<SoundPlayback> noise(NoiseKind kind, float volume) override
    {
        // The kind's number is the index, so the names must stand in the order of the enumerators.
        static const char *names[] = { "white", "pink", "brown" };
        return made(QStringLiteral("noise ") + QLatin1String(names[int(kind)]), volume);
    }
    std::unique_ptr<SoundPlayback> ambient(AmbientKind kind, float volume) override
    {
        // Indexed by the kind's number as well: a new kind needs its name at the same position.
        static const char *names[] = { "ocean", "rain", "stream", "fire", "night", "rainOnRoof", "train" };
        return made(QStringLiteral("ambient ") + QLatin1String(names[int(kind)]), volume);
    }

private:
    std::unique_ptr<SoundPlayback> made(const QString &what, float volume)
    {
        auto sound = std::make_unique<Playback>();
        sound->what = what;
        sound->volume = volume;
        // The pointer is taken before ownership moves to the caller on return.
        sounds.append(sound.get());
        return sound;
    }
};

// Access the test answers by hand: requests wait until it does.
class AnsweringMicrophoneAccess : public MicrophoneAccess
{
public:
    QList<std::function<void(bool)>> pending;

    void request(QObject *context, std::function<void(bool)> answer) override
    {
        // The context is held weakly, so an answer whose context has died by then is dropped.
        pending.append([context = QPointer<QObject>(context), answer = std::move(answer)](bool granted) {
            if (context) {
                answer(granted);
            }
        });
    }
    void answerAll(bool granted)
    {
        // The queue is emptied first, so a request made from inside an answer waits for the next
        // call and does not change the list being walked.
        const QList<std::function<void(bool)>> answering = std::exchange(pending, {});
        for (const auto &answer : answering) {
            answer(granted);
        }
    }
};
