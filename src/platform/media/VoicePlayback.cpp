/*
 * Forwards playback calls to a player that the first toggle() creates and later calls reuse,
 * relaying its changed() signal.
 */
#include "platform/media/VoicePlayback.h"

#include "platform/media/VoiceMedia.h"

namespace {

// Gives playing() an object to return by reference while no player exists.
const std::optional<QString> nothingPlaying;

} // namespace

VoicePlayback::VoicePlayback(QObject *parent)
    : QObject(parent)
{
}

VoicePlayback::~VoicePlayback() = default;

const std::optional<QString> &VoicePlayback::playing() const
{
    return m_player ? m_player->playing() : nothingPlaying;
}

const QString &VoicePlayback::error() const
{
    return m_player ? m_player->error() : m_error;
}

void VoicePlayback::toggle(const QString &path)
{
    // A failed load leaves m_player null, so the next toggle() tries again and error() keeps
    // returning m_error.
    if (!m_player) {
        VoiceMedia *media = VoiceMedia::load();
        if (!media) {
            m_error = QStringLiteral("Voice memos can't be played: voice playback is not installed on "
                                     "this computer.");
            Q_EMIT changed();
            return;
        }
        m_player = media->player();
        connect(m_player.get(), &VoicePlayer::changed, this, &VoicePlayback::changed);
    }
    m_player->toggle(path);
}

void VoicePlayback::stop()
{
    if (m_player) {
        m_player->stop();
    }
}
