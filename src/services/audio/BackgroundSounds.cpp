/*
 * Plays one looping or generated background sound at a time, chosen by a stored kind and volume.
 * start() drops the current playback, picks a source and passes it to play(), which owns it and
 * listens for its outcome; failures go through fail(), which leaves the sentence to show. The kind
 * takes effect at the next start(), while a new volume also reaches the sound already playing.
 */
#include "services/audio/BackgroundSounds.h"

#include "model/audio/SoundPreset.h"
#include "platform/audio/SoundMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

BackgroundSounds::BackgroundSounds(const QString &soundsFolder, SoundMedia *media, QObject *parent)
    : QObject(parent)
    , m_folder(soundsFolder)
    , m_media(media)
{
}

BackgroundSounds::~BackgroundSounds() = default;

void BackgroundSounds::setKind(const QString &kind)
{
    m_kind = kind;
    Q_EMIT changed();
}

void BackgroundSounds::setVolume(float volume)
{
    m_volume = volume;
    if (m_playback) {
        m_playback->setVolume(volume);
    }
    Q_EMIT changed();
}

QString BackgroundSounds::installedFile(const QString &folder, const QString &file)
{
    if (folder.isEmpty()) {
        return {};
    }
    const QDir dir(folder);
    // The order of the extensions decides: when the same name exists in several formats, the first
    // readable one wins.
    for (const QString &extension : SoundPreset::extensions()) {
        const QFileInfo candidate(dir.filePath(file + u'.' + extension));
        if (candidate.isFile() && candidate.isReadable()) {
            return candidate.filePath();
        }
    }
    return {};
}

void BackgroundSounds::start()
{
    stop();
    // Loaded on the first start and then kept, so a failed load is tried again by the next
    // start().
    if (!m_media) {
        m_media = SoundMedia::load();
    }
    if (!m_media) {
        fail(SoundMedia::couldNotStartSentence);
        return;
    }
    const SoundPreset *preset = SoundPreset::find(m_kind);
    // A kind that names no preset is taken as a kind of generated noise.
    if (!preset) {
        play(m_media->noise(NoiseGenerator::kindOf(m_kind), m_volume));
        return;
    }
    // An installed recording comes before the preset's generated noise or ambience, which serve
    // only when no file is found. A file that is found but refused ends in fail(), without falling
    // back to them.
    const QString file = installedFile(m_folder, preset->file);
    if (!file.isEmpty()) {
        // Only a file whose content is a sound reaches the decoder.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent);
        // The type comes from the content, so a text file renamed to a sound's extension is
        // refused. Ogg and MP4 are named separately because such containers may be reported under
        // a type that does not begin with "audio/".
        if (type.name().startsWith(u"audio/") || type.inherits(QStringLiteral("audio/ogg"))
            || type.name() == u"application/ogg" || type.inherits(QStringLiteral("video/mp4"))) {
            play(m_media->loop(file, m_volume));
        } else {
            fail(SoundMedia::couldNotStartSentence);
        }
    } else if (preset->noise) {
        play(m_media->noise(*preset->noise, m_volume));
    } else if (preset->ambient) {
        play(m_media->ambient(*preset->ambient, m_volume));
    }
}

void BackgroundSounds::play(std::unique_ptr<SoundPlayback> playback)
{
    m_playback = std::move(playback);
    // The last failure's sentence stays until the server takes the new sound.
    connect(m_playback.get(), &SoundPlayback::started, this, [this] {
        if (!m_error.isEmpty()) {
            m_error.clear();
            Q_EMIT changed();
        }
    });
    connect(m_playback.get(), &SoundPlayback::failed, this, &BackgroundSounds::fail);
    // Set without waiting for started(), so the sound counts as playing while the server has yet
    // to answer; fail() takes that back.
    m_playing = true;
    Q_EMIT changed();
}

void BackgroundSounds::fail(const QString &message)
{
    m_playback.reset();
    m_playing = false;
    m_error = message;
    Q_EMIT changed();
}

void BackgroundSounds::stop()
{
    // Destroying the playback also ends its connections, so a replaced sound cannot report into
    // the state of the next one. The error is left as it is.
    m_playback.reset();
    m_playing = false;
    Q_EMIT changed();
}
