#include "services/audio/BackgroundSounds.h"

BackgroundSounds::BackgroundSounds(QObject *parent)
    : QObject(parent)
{
}

void BackgroundSounds::stop()
{
    if (!m_playing) {
        return;
    }
    m_playing = false;
    Q_EMIT changed();
}
