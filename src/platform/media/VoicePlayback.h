#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

// Plays voice memos, one at a time, on the default audio output. Which memo plays and the last
// playback message are published through changed(). Reports of a player that has since been
// replaced change nothing. Main thread only.
class VoicePlayback : public QObject
{
    Q_OBJECT

public:
    explicit VoicePlayback(QObject *parent = nullptr);
    ~VoicePlayback() override;

    // The path of the memo playing now.
    const std::optional<QString> &playing() const { return m_playing; }
    // The last playback message; only a successful start clears it.
    const QString &error() const { return m_error; }

    // Starts the memo at `path`, or stops it when it is the one playing; any other memo stops
    // first. A file that cannot be opened gives the system's reason.
    void toggle(const QString &path);
    // Stops whatever plays; the message stays.
    void stop();

Q_SIGNALS:
    void changed();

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
