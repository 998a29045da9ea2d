#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class VoicePlayer;

// Plays voice memos, one at a time, on the default audio output. Which memo plays and the last
// playback message are published through changed(). The voice module is loaded when the first
// memo plays. Main thread only.
class VoicePlayback : public QObject
{
    Q_OBJECT

public:
    explicit VoicePlayback(QObject *parent = nullptr);
    ~VoicePlayback() override;

    // The path of the memo playing now.
    const std::optional<QString> &playing() const;
    // The last playback message; only a successful start clears it.
    const QString &error() const;

    // Starts the memo at `path`, or stops it when it is the one playing; any other memo stops
    // first. A file that cannot be opened gives the system's reason.
    void toggle(const QString &path);
    // Stops whatever plays; the message stays.
    void stop();

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<VoicePlayer> m_player;
    QString m_error;
};
