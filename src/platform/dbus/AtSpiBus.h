#pragma once

#include "platform/AccessibleTree.h"

#include <QDBusConnection>

// The desktop's accessibility bus (AT-SPI): its switch (org.a11y.Status.IsEnabled on the
// session bus's org.a11y.Bus), followed as it changes, and trees read over a connection of the
// reading thread's own to the bus whose address org.a11y.Bus gives. Every request of a tree
// waits at most its timeout, so a program that hangs costs the reader only that. Following the
// switch never starts the bus's launcher: a desktop that runs none has the switch off, and one
// that starts it later is read then.
class AtSpiBus : public AccessibilityBus
{
    Q_OBJECT

public:
    // timeoutMs: how long one request of a tree may take.
    explicit AtSpiBus(const QDBusConnection &session = QDBusConnection::sessionBus(), int timeoutMs = 50,
                      QObject *parent = nullptr);

    bool isEnabled() const override { return m_enabled; }
    void enable() override;
    std::unique_ptr<AccessibleTree> open() const override;

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readStatus();
    void setEnabled(bool enabled);

    QDBusConnection m_session;
    int m_timeoutMs;
    bool m_enabled = false;
};
