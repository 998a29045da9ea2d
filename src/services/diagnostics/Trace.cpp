#include "services/diagnostics/Trace.h"

#include <atomic>
#include <cstdio>
#include <syslog.h>

namespace Trace {

namespace {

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
    const QByteArray text = message.toUtf8();
    // Straight to the system log: Qt's own logging would print the note on standard error a
    // second time.
    static const bool opened = [] {
        ::openlog("com.brackenfold.Halvorn", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened)
    ::syslog(LOG_INFO, "trace: %s", text.constData());
    const QByteArray line = "[trace] " + text + "\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace Trace
