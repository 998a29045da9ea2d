#pragma once

#include <QObject>
#include <QString>
#include <memory>

class SoundMedia;
class SoundPlayback;

// The one player of background sounds: a preset's file from the Sounds folder, looped without a
// gap, else the preset's own sound made as it plays (noise of a colour, or an ambient sound), or
// generated noise for every kind that is no preset. Every start replays from the beginning.
// Nothing is kept: each launch starts stopped, at "rain" and 0.25. Main thread only.
class BackgroundSounds : public QObject
{
    Q_OBJECT

public:
    // Plays nothing. Without `media`, the sound module, loaded at the first start.
    explicit BackgroundSounds(const QString &soundsFolder, SoundMedia *media = nullptr, QObject *parent = nullptr);
    ~BackgroundSounds() override;

    bool isPlaying() const { return m_playing; }
    // A preset id, or any other text for generated noise ("brown", "pink", else white).
    const QString &kind() const { return m_kind; }
    float volume() const { return m_volume; }
    // The sentence of the last failed start, or of a sound that stopped by itself; it stays
    // until the sound server takes a sound again.
    const QString &error() const { return m_error; }
    // Where the user's own sound files take the presets' places.
    const QString &folder() const { return m_folder; }

    // Chosen for the next start; the panel restarts a playing sound itself.
    void setKind(const QString &kind);
    // Applied at once to whatever plays.
    void setVolume(float volume);
    // (Re)starts the current kind at the current volume: it plays at once, and a failure, also a
    // later one, shows in `error`.
    void start();
    // Stops whatever plays and publishes that nothing does; `error` stays.
    void stop();

    // The installed file of a preset in the folder: the first regular file with a known
    // extension; empty when there is none.
    static QString installedFile(const QString &folder, const QString &file);

Q_SIGNALS:
    void changed();

private:
    void play(std::unique_ptr<SoundPlayback> playback);
    void fail(const QString &message);

    QString m_folder;
    SoundMedia *m_media;
    std::unique_ptr<SoundPlayback> m_playback;
    bool m_playing = false;
    QString m_kind = QStringLiteral("rain");
    float m_volume = 0.25F;
    QString m_error;
};
