#pragma once

#include "model/common/BackgroundPool.h"

#include <QFuture>
#include <QThreadPool>
#include <type_traits>

// The blocking reads of the panels (folder listings, file-name searches, thumbnails) share one
// small pool, so quick clicks cannot pile up threads; work that nobody waits for any more is
// told to stop through its own flag and its result is dropped by the caller. The pool's threads
// run behind the main thread: on a core they share, decoding a picture or drawing artwork would
// otherwise take turns with the window that waits for it.
namespace PanelWork {

QThreadPool &pool();

// Runs `work` on the pool; the future holds its result.
template<typename Work>
QFuture<std::invoke_result_t<Work &>> run(Work work)
{
    return BackgroundPool::run(pool(), std::move(work));
}

} // namespace PanelWork
