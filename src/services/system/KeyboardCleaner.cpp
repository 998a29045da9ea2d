#include "services/system/KeyboardCleaner.h"

KeyboardCleaner::KeyboardCleaner(QObject *parent)
    : QObject(parent)
{
}

void KeyboardCleaner::stop()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    Q_EMIT changed();
}
