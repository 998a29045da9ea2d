#pragma once

#include <QObject>

// The background sound player (noise and sound presets). Main thread only.
class BackgroundSounds : public QObject
{
    Q_OBJECT

public:
    // Plays nothing.
    explicit BackgroundSounds(QObject *parent = nullptr);

    bool isPlaying() const { return m_playing; }

    // Stops whatever plays and publishes that nothing does; harmless when silent.
    void stop();

Q_SIGNALS:
    void changed();

private:
    bool m_playing = false;
};
