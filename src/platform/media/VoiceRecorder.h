#pragma once

#include "platform/audio/MicrophoneSearch.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

class VoiceRecording;

// Records the default audio input into an AAC file in an MPEG-4 audio container (.m4a), at
// 44.1 kHz, one channel. The voice module that does the work is loaded with the first memo.
class VoiceRecorder
{
public:
    static constexpr int sampleRate = 44'100;
    static constexpr int channelCount = 1;
    // High quality for one voice channel.
    static constexpr int bitRate = 96'000;
    // What the recording says while it waits for the sound server to come back.
    static const QString awaySentence;

    // Whether the system has an audio input to record from (notInstalled without the voice
    // module), found away from the main thread.
    static QFuture<MicrophoneSearch> findMicrophone();

    // Prepares the encoder and writes the file's header at `path`, replacing a file there.
    // Throws DomainError with the reason when the encoder or the file cannot be set up.
    explicit VoiceRecorder(const QString &path);
    // Finishes the file when it is still recording.
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder &) = delete;
    VoiceRecorder &operator=(const VoiceRecorder &) = delete;

    const QString &path() const { return m_path; }
    bool isRecording() const;

    // Starts taking sound from the default input; `reported` then says, on this thread,
    // whether it started, unless stop() came first. When it did not start, the unfinished file
    // is removed. Once it started, `away` says, on this thread, when the sound server went away
    // (true) and when the input is back (false): the recording pauses meanwhile and goes on
    // by itself.
    void record(std::function<void(bool started)> reported, std::function<void(bool away)> away);
    // Ends the recording: what the input still holds is encoded and the file is finished
    // before this returns. A start still waiting for the sound server is given up and its file
    // removed. Does nothing when neither.
    void stop();

private:
    QString m_path;
    std::unique_ptr<VoiceRecording> m_recording;
};
