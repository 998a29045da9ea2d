/*
 * Times a scope from constructor to destructor and logs the microseconds.
 */
#include "services/diagnostics/Signposts.h"

Q_LOGGING_CATEGORY(halvornPerformance, "halvorn.performance", QtWarningMsg)

SignpostInterval::SignpostInterval(const char *name)
    : m_name(name)
{
    if (halvornPerformance().isDebugEnabled()) {
        m_timer.start();
    }
}

SignpostInterval::~SignpostInterval()
{
    // Valid only if debug output was on at construction; enabling it mid-scope logs nothing.
    if (m_timer.isValid()) {
        qCDebug(halvornPerformance, "%s: %lld us", m_name,
                static_cast<long long>(m_timer.nsecsElapsed() / 1000));
    }
}
