#pragma once

#include "platform/media/VoiceMedia.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

// A memo recorded from the default input through Qt Multimedia, encoded to AAC in .m4a by
// FFmpeg's libraries. The input is started, read and stopped on the voice media thread; what it
// read is encoded here.
class QtVoiceRecording : public QObject, public VoiceRecording
{
    Q_OBJECT

public:
    struct Capture;

    explicit QtVoiceRecording(const QString &path);
    ~QtVoiceRecording() override;

    bool isRecording() const override { return m_recording; }
    void record(std::function<void(bool started)> reported) override;
    void stop() override;

private:
    struct Encoder;

    void takeInput();
    // Tells the reader to read for the last time, stop the input and go.
    void endReader();
    void abandon();

    QString m_path;
    std::unique_ptr<Encoder> m_encoder;
    std::shared_ptr<Capture> m_capture;
    // The reader of this recording's input while it runs or starts; it lives on the voice
    // media thread and is only ever sent calls.
    QObject *m_reader = nullptr;
    std::function<void(bool)> m_reported;
    // Bytes of a sample that has not fully arrived yet.
    QByteArray m_unread;
    bool m_recording = false;
    QTimer m_poll;
};
