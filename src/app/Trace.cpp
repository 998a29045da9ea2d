/*
 * Keeps one process-wide flag that is read before a message is built, and sends each message
 * written to both the logging category and standard error.
 */
#include "app/Trace.h"

#include <atomic>
#include <cstdio>

Q_LOGGING_CATEGORY(halvornTrace, "halvorn.trace")

namespace Trace {

namespace {

// Relaxed access is enough, since the flag guards no other data.
std::atomic<bool> tracing { false };

} // namespace

bool enabled()
{
    return tracing.load(std::memory_order_relaxed);
}

void setEnabled(bool on)
{
    tracing.store(on, std::memory_order_relaxed);
}

void write(const QString &message)
{
    qCInfo(halvornTrace, "%s", qUtf8Printable(message));
    const QByteArray line = "[trace] " + message.toUtf8() + "\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace Trace
