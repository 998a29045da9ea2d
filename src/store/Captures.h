#pragma once

#include "platform/audio/MicrophoneSearch.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;
class ScreenshotPortal;
class VoiceRecorder;

// What the screenshot, voice memo and photo widgets capture: interactive screenshots through
// the portal, voice memos recorded beside the configuration, and the newest picture of the
// Pictures folder. Main thread only.
class Captures : public QObject
{
    Q_OBJECT

public:
    struct Folders
    {
        // Where memos are recorded.
        QString voiceMemos;
        // The Pictures and Desktop folders; empty means the XDG folders.
        QString pictures;
        QString desktop;
    };

    Captures(Clock &clock, ScreenshotPortal *screenshots, Folders folders, QObject *parent = nullptr);
    ~Captures() override;

    // Starts an interactive screenshot, saved as "Screenshot <UTC instant>.png" in `folder`,
    // or on the Desktop when it is empty.
    void screenshot(const QString &folder);

    bool isRecording() const { return m_recording; }
    // While recording: the sound server went away, and the memo goes on once it is back.
    bool isWaitingForServer() const { return m_recording && m_away; }
    // Stops the memo being recorded, or starts a new one: isRecording() turns true once the
    // microphone is found and its input started, both away from the main thread. Every press
    // while not recording asks for the microphone again, and every answer makes a new recorder
    // that replaces the previous one.
    void toggleRecording();
    // Stops a running recorder and finishes its file, leaving isRecording() as it is, and drops
    // the answers still awaited (for shutdown).
    void stopRecording();

    // Puts the newest picture of the Pictures folder, cut to 320 × 200, into photo().
    void loadPhoto();
    const std::optional<QImage> &photo() const { return m_photo; }

Q_SIGNALS:
    void recordingChanged();
    void photoChanged();
    void failed(const QString &message);

private:
    void setRecording(bool recording);
    QCoro::Task<> startRecording(quint64 shutDowns);
    void beginRecording(MicrophoneSearch microphone);
    // Stops the last recorder, whose word is no longer heard.
    void finishRecorder();
    QCoro::Task<> takeScreenshot(QString path);
    QCoro::Task<> fetchPhoto(QString folder);

    Clock &m_clock;
    ScreenshotPortal *m_screenshots;
    Folders m_folders;
    bool m_recording = false;
    // The sound server went away from the memo being recorded.
    bool m_away = false;
    // Counts the recorders finished; the word of any but the latest recorder is dropped.
    quint64 m_start = 0;
    // Counts the shutdowns; a microphone answer asked for before one is dropped.
    quint64 m_shutDowns = 0;
    // The last recorder made; it stays after it stopped, until the next recording replaces it.
    std::unique_ptr<VoiceRecorder> m_recorder;
    std::optional<QImage> m_photo;
};
