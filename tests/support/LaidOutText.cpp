/*
 * Defines QTextLayout::beginLayout in front of Qt's, adding each main-thread layout's text length
 * to a running total before passing the call on.
 */
#include "support/LaidOutText.h"

#include <QTextLayout>
#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<qint64> mainThreadCharacters { 0 };

} // namespace

qint64 LaidOutText::onMainThread()
{
    return mainThreadCharacters.load(std::memory_order_relaxed);
}

// Stands in front of Qt's own, which it calls.
void QTextLayout::beginLayout()
{
    using Real = void (*)(QTextLayout *);
    // RTLD_NEXT searches past this definition; finding itself here would recurse without end.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_ZN11QTextLayout11beginLayoutEv"));
    if (::gettid() == ::getpid()) {
        mainThreadCharacters.fetch_add(text().size(), std::memory_order_relaxed);
    }
    real(this);
}
