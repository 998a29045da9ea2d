#pragma once

#include "platform/EdsSchema.h"
#include "platform/GObjectRef.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <functional>
#include <gio/gio.h>
#include <libedataserver/libedataserver.h>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

// One blocking conversation with evolution-data-server on a worker thread, for the modules
// that read its memo lists and address books: the thread gets a main context of its own for the
// length of the session, so nothing the service answers lands on the program's main loop, and a
// stop request cancels the call under way, so the thread's owner never waits for a service
// that hangs.
class EdsSession
{
public:
    explicit EdsSession(const std::stop_token &stop)
        : m_context(g_main_context_new())
        , m_cancellable(g_cancellable_new())
        , m_stop(stop, [cancellable = m_cancellable.get()] { g_cancellable_cancel(cancellable); })
    {
        g_main_context_push_thread_default(m_context);
    }
    ~EdsSession()
    {
        m_registry = GObjectRef<ESourceRegistry>();
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    EdsSession(const EdsSession &) = delete;
    EdsSession &operator=(const EdsSession &) = delete;

    GCancellable *cancellable() const { return m_cancellable.get(); }
    bool isCancelled() const { return g_cancellable_is_cancelled(m_cancellable.get()); }

    // Whether the settings schemas of the service's client are installed: the registry, and so
    // every calendar and book reached through it, is never made without them.
    static bool registryCanStart()
    {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source) {
            return false;
        }
        for (const char *id : EdsSchema::clientSchemas) {
            GSettingsSchema *schema = g_settings_schema_source_lookup(source, id, TRUE);
            if (!schema) {
                return false;
            }
            g_settings_schema_unref(schema);
        }
        return true;
    }

    // The enabled sources with the extension (E_SOURCE_EXTENSION_MEMO_LIST, ...); none when the
    // service does not answer or the registry cannot start.
    QList<GObjectRef<ESource>> enabledSources(const char *extension)
    {
        if (!m_registry && registryCanStart()) {
            m_registry = openRegistry();
        }
        QList<GObjectRef<ESource>> sources;
        if (!m_registry) {
            return sources;
        }
        GList *list = e_source_registry_list_enabled(m_registry.get(), extension);
        for (GList *item = list; item; item = item->next) {
            sources.append(GObjectRef<ESource>(static_cast<ESource *>(item->data)));
        }
        g_list_free(list);
        return sources;
    }

    // Connecting never waits for a remote source to come online: its cache answers meanwhile.
    static constexpr guint32 skipConnectWait = guint32(-1);

private:
    // The registry's making waits for the service and cannot be called off (a making cancelled
    // half-way even leaves the next ones failing). So it runs on a thread of its own, which drops
    // the registry itself when the session no longer waits for it, and a stop request ends the
    // wait at once.
    struct Opening
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        GObjectRef<ESourceRegistry> registry;
    };

    GObjectRef<ESourceRegistry> openRegistry()
    {
        const auto opening = std::make_shared<Opening>();
        std::thread([opening] {
            // Whatever the registry tells later lands on a context of its own, never the program's.
            GMainContext *context = g_main_context_new();
            g_main_context_push_thread_default(context);
            GObjectRef<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, nullptr));
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
            const std::lock_guard lock(opening->mutex);
            if (!opening->abandoned) {
                opening->registry = std::move(registry);
            }
            opening->finished = true;
            opening->done.notify_all();
        }).detach();
        const gulong woken = g_cancellable_connect(m_cancellable.get(), G_CALLBACK(&EdsSession::wake),
                                                   opening.get(), nullptr);
        {
            std::unique_lock lock(opening->mutex);
            opening->done.wait(lock, [&] { return opening->finished || isCancelled(); });
            opening->abandoned = !opening->finished;
        }
        g_cancellable_disconnect(m_cancellable.get(), woken);
        return std::move(opening->registry);
    }

    static void wake(GCancellable *, Opening *opening)
    {
        const std::lock_guard lock(opening->mutex);
        opening->done.notify_all();
    }

    GMainContext *m_context;
    GObjectRef<GCancellable> m_cancellable;
    std::stop_callback<std::function<void()>> m_stop;
    GObjectRef<ESourceRegistry> m_registry;
};
