#pragma once

#include <QObject>
#include <QPointer>

namespace PerThread {

// Deletes `object`, made on the calling thread, when that thread's work ends, on that thread and
// while everything it uses still stands: the main thread's as the application object starts to
// go (before it stops Qt's shared pool), another thread's when its QThread finishes (before
// anyone waiting for the thread goes on). Never later, from the thread's own storage, while the
// process may be tearing down around it.
void endWithThread(QObject *object);

// The calling thread's own object, kept in that thread's `kept` and made by `make` on first use;
// it ends with its thread as above. One asked for after it ended is made anew.
template<typename Object, typename Make>
Object &object(QPointer<Object> &kept, Make make)
{
    if (!kept) {
        Object *made = make();
        kept = made;
        endWithThread(made);
    }
    return *kept;
}

} // namespace PerThread
