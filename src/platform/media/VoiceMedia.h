#pragma once

#include "platform/audio/MicrophoneSearch.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>

// One memo being recorded into its file.
class VoiceRecording
{
public:
    virtual ~VoiceRecording() = default;

    virtual bool isRecording() const = 0;
    // Starts taking sound from the default input, which waits for the sound server away from
    // the caller's thread: `reported` is called on the caller's thread with whether the input
    // started, unless stop() came first. When it did not start, the unfinished file is removed.
    // Once it started, a sound server that goes away only pauses it: `away` is called with true
    // then, and with false once the input is back and the recording goes on in the same file.
    virtual void record(std::function<void(bool started)> reported, std::function<void(bool away)> away) = 0;
    // Ends the recording and finishes the file before returning, or gives up a start still
    // waiting for the server and removes the file; nothing when neither.
    virtual void stop() = 0;
};

// Plays memos one at a time; see VoicePlayback for what each call does.
class VoicePlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const std::optional<QString> &playing() const = 0;
    virtual const QString &error() const = 0;
    virtual void toggle(const QString &path) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed();
};

// What the voice module offers: recording and playback on the desktop's sound server and the
// encoder and decoder, whose libraries only that module links.
class VoiceMedia
{
public:
    virtual ~VoiceMedia() = default;

    // Whether the system has an audio input to record from, found away from the caller's
    // thread (the sound server may hang).
    virtual QFuture<MicrophoneSearch> findMicrophone() const = 0;
    // Prepares the encoder and writes the file's header at `path`, replacing a file there;
    // throws DomainError with the reason when the encoder or the file cannot be set up.
    virtual std::unique_ptr<VoiceRecording> recording(const QString &path) = 0;
    virtual std::unique_ptr<VoicePlayer> player() = 0;

    // The loaded module, or null (logged) when it cannot be loaded.
    static VoiceMedia *load();
};

#define VoiceMedia_iid "com.brackenfold.Halvorn.VoiceMedia/3"
Q_DECLARE_INTERFACE(VoiceMedia, VoiceMedia_iid)
