/*
 * Cancels once: the flag is set before the signal, so listeners see it.
 */
#include "services/connection/Cancellation.h"

void Cancellation::cancel()
{
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    Q_EMIT cancelled();
}

void Cancellation::check() const
{
    if (m_cancelled) {
        throw TaskCancelled {};
    }
}
