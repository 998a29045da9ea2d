#pragma once

#include "platform/media/VoiceMedia.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Memos played through Qt Multimedia on the default audio output. Reports of a player that has
// since been replaced change nothing.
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
    void statusChanged(QMediaPlayer *player);
    void failed(QMediaPlayer *player);
    void setError(const QString &message);

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::optional<QString> m_playing;
    QString m_error;
    // The current player has read its media, and has begun to play it.
    bool m_loaded = false;
    bool m_started = false;
};
