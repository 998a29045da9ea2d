#include "services/connection/HostSlot.h"

#include <QHash>
#include <deque>

struct HostSlot::Host
{
    int open = 0;
    std::deque<HostSlot *> waiting;
};

namespace {

thread_local bool tableGone = false;

struct Table
{
    QHash<QString, HostSlot::Host> hosts;
    ~Table() { tableGone = true; }
};

// Each thread has its own session and so its own connections. A request whose reply outlives
// the table at the thread's end has nothing left to give back: none.
QHash<QString, HostSlot::Host> *hosts()
{
    if (tableGone) {
        return nullptr;
    }
    thread_local Table table;
    return &table.hosts;
}

} // namespace

HostSlot::HostSlot(const QUrl &url, std::function<void()> granted)
    : m_host(hostOf(url))
    , m_onGranted(std::move(granted))
{
    QHash<QString, HostSlot::Host> *table = hosts();
    Host *host = table ? &(*table)[m_host] : nullptr;
    if (!host || (host->open < perHost && host->waiting.empty())) {
        if (host) {
            ++host->open;
        }
        m_granted = true;
        m_onGranted();
        return;
    }
    host->waiting.push_back(this);
}

HostSlot::~HostSlot()
{
    QHash<QString, HostSlot::Host> *table = hosts();
    const auto found = table ? table->find(m_host) : QHash<QString, HostSlot::Host>::iterator();
    if (!table || found == table->end()) {
        return;
    }
    Host &host = found.value();
    if (m_granted) {
        --host.open;
        admit(host);
    } else {
        std::erase(host.waiting, this);
    }
    if (host.open == 0 && host.waiting.empty()) {
        table->erase(found);
    }
}

QString HostSlot::hostOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("http") ? 80 : 443);
    return scheme + QLatin1String("://") + url.host().toLower() + u':' + QString::number(port);
}

void HostSlot::admit(Host &host)
{
    while (host.open < perHost && !host.waiting.empty()) {
        HostSlot *next = host.waiting.front();
        host.waiting.pop_front();
        ++host.open;
        next->m_granted = true;
        // Later, never inside the teardown of the request that gave the place back; a slot
        // gone meanwhile gives its place back itself.
        QMetaObject::invokeMethod(
            next, [next] { next->m_onGranted(); }, Qt::QueuedConnection);
    }
}
