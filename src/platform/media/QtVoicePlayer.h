#pragma once

#include "platform/media/VoiceMedia.h"

#include <QMediaPlayer>

// Memos played through Qt Multimedia on the default audio output. The media framework runs on
// the voice media thread, as it may wait for the sound server; reports of a play that has
// since been stopped or replaced change nothing.
class QtVoicePlayer : public VoicePlayer
{
    Q_OBJECT

public:
    QtVoicePlayer();
    ~QtVoicePlayer() override;

    const std::optional<QString> &playing() const override { return m_playing; }
    const QString &error() const override { return m_error; }
    void toggle(const QString &path) override;
    void stop() override;

private:
    class Worker;

    void report(quint64 play, QMediaPlayer::MediaStatus status, bool playing, QMediaPlayer::Error error);
    void setError(const QString &message);

    // Lives on the voice media thread and is only ever sent calls; it goes after this does.
    Worker *m_worker;
    // The number of the play under way; the worker's reports carry theirs.
    quint64 m_play = 0;
    std::optional<QString> m_playing;
    QString m_error;
    // The current play has read its media, and has begun to play it.
    bool m_loaded = false;
    bool m_started = false;
};
