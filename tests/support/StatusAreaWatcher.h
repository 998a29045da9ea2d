#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <memory>

// The desktop's side of the status area: takes the items' registrations and says a host is
// there to show them. Lives on a thread and a bus connection of its own, so that the program
// under test can call it with blocking calls. Made through StatusAreaWatcher::Running.
class StatusAreaWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Every registration so far, in order; an item shown again registers again.
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

    // The watcher on the session bus, under the well-known name, until this goes.
    class Running
    {
    public:
        Running()
            : m_watcher(new StatusAreaWatcher)
            , m_bus(std::make_unique<QDBusConnection>(
                  QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName())))
        {
            m_registered = m_bus->isConnected()
                && m_bus->registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                         QDBusConnection::ExportAllSlots
                                             | QDBusConnection::ExportAllProperties
                                             | QDBusConnection::ExportAllSignals)
                && m_bus->registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            m_watcher->moveToThread(&m_thread);
            m_thread.start();
        }

        ~Running()
        {
            m_bus->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            m_bus.reset();
            // Gone on its own thread, where its signals live.
            StatusAreaWatcher *const watcher = m_watcher;
            QMetaObject::invokeMethod(
                watcher, [watcher] { delete watcher; }, Qt::BlockingQueuedConnection);
            QDBusConnection::disconnectFromBus(busName());
            m_thread.quit();
            m_thread.wait();
        }

        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

        // False without a session bus, or when another watcher holds the name.
        bool isRegistered() const { return m_registered; }
        StatusAreaWatcher &watcher() const { return *m_watcher; }
        QDBusConnection &bus() const { return *m_bus; }

    private:
        static QString busName() { return QStringLiteral("fake-watcher"); }

        QThread m_thread;
        StatusAreaWatcher *m_watcher;
        std::unique_ptr<QDBusConnection> m_bus;
        bool m_registered = false;
    };

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        const QMutexLocker lock(&m_mutex);
        m_items.append(service);
    }
    void RegisterStatusNotifierHost(const QString &) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};
