#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QAudioSource;
class QIODevice;

// Records the default audio input into an AAC file in an MPEG-4 audio container (.m4a), at
// 44.1 kHz, one channel.
class VoiceRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 44'100;
    static constexpr int channelCount = 1;
    // High quality for one voice channel.
    static constexpr int bitRate = 96'000;

    // Whether the system has an audio input to record from.
    static bool hasMicrophone();

    // Prepares the encoder and writes the file's header at `path`, replacing a file there.
    // Throws DomainError with the reason when the encoder or the file cannot be set up.
    explicit VoiceRecorder(const QString &path, QObject *parent = nullptr);
    // Finishes the file when it is still recording.
    ~VoiceRecorder() override;

    const QString &path() const { return m_path; }
    bool isRecording() const { return m_recording; }

    // Starts taking sound from the default input. False when the input does not start; the
    // unfinished file is then removed.
    bool record();
    // Ends the recording: what the input still holds is encoded and the file is finished
    // before this returns. Does nothing when not recording.
    void stop();

private:
    struct Encoder;

    void takeInput();
    void abandon();

    QString m_path;
    std::unique_ptr<Encoder> m_encoder;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    // Bytes of a sample that has not fully arrived yet.
    QByteArray m_unread;
    bool m_floatSamples = true;
    bool m_recording = false;
    QTimer m_poll;
};
