/*
 * Counts main-thread calls to QTextDocument::toPlainText by defining that symbol ahead of Qt's in
 * lookup order, then forwarding.
 */
#include "support/PlainTextCalls.h"

#include <QTextDocument>
#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<qint64> mainThreadCalls { 0 };

} // namespace

qint64 PlainTextCalls::onMainThread()
{
    return mainThreadCalls.load(std::memory_order_relaxed);
}

// Stands in front of Qt's own, which it calls.
QString QTextDocument::toPlainText() const
{
    using Real = QString (*)(const QTextDocument *);
    // RTLD_NEXT skips this definition, which would otherwise call itself without end.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_ZNK13QTextDocument11toPlainTextEv"));
    // On Linux only the main thread's id equals the process id.
    if (::gettid() == ::getpid()) {
        mainThreadCalls.fetch_add(1, std::memory_order_relaxed);
    }
    return real(this);
}
