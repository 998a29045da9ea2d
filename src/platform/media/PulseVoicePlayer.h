#pragma once

#include "platform/media/VoiceMedia.h"

// Memos played on the sound server's default output, each on a connection of its own, decoded
// by FFmpeg's libraries as they play. A memo is opened on the voice media thread, as its disk
// may be slow; reports of a play that has since been stopped or replaced change nothing.
class PulseVoicePlayer : public VoicePlayer
{
    Q_OBJECT

public:
    // What a play reports.
    enum class Event
    {
        started,
        ended,
        undecodable,
        unplayable,
        endedEarly,
    };
    Q_ENUM(Event)

    PulseVoicePlayer();
    ~PulseVoicePlayer() override;

    const std::optional<QString> &playing() const override { return m_playing; }
    const QString &error() const override { return m_error; }
    void toggle(const QString &path) override;
    void stop() override;

private:
    class Worker;

    void report(quint64 play, Event event);
    void setError(const QString &message);

    // Lives on the voice media thread and is only ever sent calls; it goes after this does.
    Worker *m_worker;
    // The number of the play under way; the worker's reports carry theirs.
    quint64 m_play = 0;
    std::optional<QString> m_playing;
    QString m_error;
};
