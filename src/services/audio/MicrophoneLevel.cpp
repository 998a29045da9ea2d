/*
 * Runs the meter in two asynchronous steps: an access answer, then a tap whose signals set the
 * level, the state and the error. Each run carries a token, and a callback whose token no longer
 * equals m_generation does nothing. Ending a run replaces the token, so its late answers cannot
 * revive it.
 */
#include "services/audio/MicrophoneLevel.h"

#include "platform/audio/SoundMedia.h"
#include "services/audio/MicrophoneAccess.h"

const QString MicrophoneLevel::refusedSentence = QStringLiteral("Microphone access was not granted.");
const QString MicrophoneLevel::noInputSentence = QStringLiteral("No microphone input is available.");

MicrophoneLevel::MicrophoneLevel(MicrophoneAccess &access, SoundMedia *media, QObject *parent)
    : QObject(parent)
    , m_access(access)
    , m_media(media)
{
}

MicrophoneLevel::~MicrophoneLevel() = default;

void MicrophoneLevel::start()
{
    if (m_active) {
        return;
    }
    // A second start before the first answer replaces the token, so only the latest request can go
    // on to begin().
    m_generation = QUuid::createUuid();
    m_access.request(this, [this, token = m_generation](bool granted) {
        if (token != m_generation) {
            return;
        }
        if (!granted) {
            m_error = refusedSentence;
            Q_EMIT changed();
            return;
        }
        begin();
    });
}

void MicrophoneLevel::begin()
{
    if (!m_media) {
        m_media = SoundMedia::load();
    }
    m_tap = m_media ? m_media->inputLevel() : nullptr;
    if (!m_tap) {
        fail(noInputSentence);
        return;
    }
    const QUuid token = m_generation;
    // Active, and the last failure forgotten, only once the input really runs.
    connect(m_tap.get(), &InputLevelTap::started, this, [this, token] {
        if (token == m_generation) {
            m_active = true;
            m_error.clear();
            Q_EMIT changed();
        }
    });
    connect(m_tap.get(), &InputLevelTap::level, this, [this, token](float value) {
        if (token == m_generation) {
            m_level = value;
            Q_EMIT changed();
        }
    });
    connect(m_tap.get(), &InputLevelTap::failed, this, [this, token](const QString &message) {
        if (token == m_generation) {
            fail(message);
        }
    });
    // The server went away: the meter stays on, silent, with the sentence, until the input is
    // back (started again).
    connect(m_tap.get(), &InputLevelTap::interrupted, this, [this, token](const QString &message) {
        if (token == m_generation) {
            m_level = 0.0F;
            m_error = message;
            Q_EMIT changed();
        }
    });
    connect(m_tap.get(), &InputLevelTap::noInput, this, [this, token] {
        if (token == m_generation) {
            fail(noInputSentence);
        }
    });
}

void MicrophoneLevel::fail(const QString &message)
{
    // The sentence is set after stop(), which leaves m_error alone. Listeners therefore hear
    // changed twice, the first time still with the earlier error.
    stop();
    m_error = message;
    Q_EMIT changed();
}

void MicrophoneLevel::stop()
{
    // Replacing the token is what abandons a start still waiting for access, when there is no tap
    // to destroy yet.
    m_generation = QUuid::createUuid();
    m_tap.reset();
    m_active = false;
    m_level = 0.0F;
    Q_EMIT changed();
}
