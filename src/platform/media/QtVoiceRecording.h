#pragma once

#include "platform/media/VoiceMedia.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QAudioSource;
class QIODevice;

// A memo recorded from the default input through Qt Multimedia, encoded to AAC in .m4a by
// FFmpeg's libraries.
class QtVoiceRecording : public QObject, public VoiceRecording
{
    Q_OBJECT

public:
    explicit QtVoiceRecording(const QString &path);
    ~QtVoiceRecording() override;

    bool isRecording() const override { return m_recording; }
    bool record() override;
    void stop() override;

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
