#include "support/EventExpansions.h"

#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<qint64> calendarReads { 0 };
std::atomic<qint64> expansionsOnMainThread { 0 };
std::atomic<qint64> expansionsAnywhere { 0 };

// The library's own function of that name. The module loads the library into a scope of its
// own, so it is looked up there.
template<typename Function>
Function ecalFunction(const char *name)
{
    void *library = ::dlopen("libecal-2.0.so.2", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

} // namespace

qint64 EventExpansions::reads()
{
    return calendarReads.load(std::memory_order_relaxed);
}

qint64 EventExpansions::onMainThread()
{
    return expansionsOnMainThread.load(std::memory_order_relaxed);
}

qint64 EventExpansions::everywhere()
{
    return expansionsAnywhere.load(std::memory_order_relaxed);
}

// In front of the library's own: the module and the library's other functions call them through
// their link tables. The types are the library's pointers and its gboolean.
extern "C" {

void e_cal_client_generate_instances(void *client, long start, long end, void *cancellable, void *callback,
                                     void *callbackData, void *destroyData)
{
    using Read = void (*)(void *, long, long, void *, void *, void *, void *);
    static const auto next = ecalFunction<Read>("e_cal_client_generate_instances");
    calendarReads.fetch_add(1, std::memory_order_relaxed);
    next(client, start, end, cancellable, callback, callbackData, destroyData);
}

int e_cal_recur_generate_instances_sync(void *component, void *start, void *end, void *callback,
                                        void *callbackData, void *zoneCallback, void *zoneData,
                                        void *defaultZone, void *cancellable, void **error)
{
    using Expansion
        = int (*)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void **);
    static const auto next = ecalFunction<Expansion>("e_cal_recur_generate_instances_sync");
    expansionsAnywhere.fetch_add(1, std::memory_order_relaxed);
    if (::gettid() == ::getpid()) {
        expansionsOnMainThread.fetch_add(1, std::memory_order_relaxed);
    }
    return next(component, start, end, callback, callbackData, zoneCallback, zoneData, defaultZone,
                cancellable, error);
}

} // extern "C"
