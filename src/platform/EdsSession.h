#pragma once

#include "platform/GObjectRef.h"

#include <QList>
#include <QString>
#include <functional>
#include <gio/gio.h>
#include <libedataserver/libedataserver.h>
#include <memory>
#include <stop_token>

// One blocking conversation with evolution-data-server on a worker thread, for the modules
// that read its memo lists and address books: the thread gets a main context of its own for the
// length of the session, so nothing the service answers lands on the program's main loop, and a
// stop request cancels the call under way.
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

    // The enabled sources with the extension (E_SOURCE_EXTENSION_MEMO_LIST, ...); none when the
    // service does not answer.
    QList<GObjectRef<ESource>> enabledSources(const char *extension)
    {
        if (!m_registry) {
            m_registry
                = GObjectRef<ESourceRegistry>(e_source_registry_new_sync(m_cancellable.get(), nullptr));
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
    GMainContext *m_context;
    GObjectRef<GCancellable> m_cancellable;
    std::stop_callback<std::function<void()>> m_stop;
    GObjectRef<ESourceRegistry> m_registry;
};
