#pragma once

#include "platform/media/VoiceMedia.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class PulseInput;

// A memo recorded from the default input on the sound server, on a connection of its own,
// encoded to AAC in .m4a by FFmpeg's libraries. The input arrives on libpulse's thread; what it
// brought is encoded here. A server that goes away pauses the memo until it is back.
class PulseVoiceRecording : public QObject, public VoiceRecording
{
    Q_OBJECT

public:
    struct Capture;

    explicit PulseVoiceRecording(const QString &path);
    ~PulseVoiceRecording() override;

    bool isRecording() const override { return m_recording; }
    void record(std::function<void(bool started)> reported, std::function<void(bool away)> away) override;
    void stop() override;

private:
    struct Encoder;

    void takeInput();
    void abandon();

    QString m_path;
    std::unique_ptr<Encoder> m_encoder;
    std::shared_ptr<Capture> m_capture;
    // This recording's input while it runs or starts.
    std::unique_ptr<PulseInput> m_input;
    std::function<void(bool)> m_reported;
    std::function<void(bool)> m_away;
    bool m_recording = false;
    QTimer m_poll;
};
