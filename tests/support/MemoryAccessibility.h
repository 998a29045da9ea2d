// An accessibility tree held in memory for the Zoom tests: elements with roles, texts and
// children, the windows of processes, and presses that flip "Mute" and "Unmute".
#pragma once

#include "platform/AccessibleTree.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

// One element of the in-memory tree.
struct MemoryAccessibleNode
{
    AccessibleRole role = AccessibleRole::other;
    QStringList texts;
    std::optional<bool> enabled;
    QList<QString> children;
};

// An accessibility tree held in memory, shared by every connection opened on it. A press flips
// "Mute" to "Unmute" and back, as Zoom's microphone control does.
class MemoryAccessibleTree
{
public:
    QMutex lock;
    QHash<QString, MemoryAccessibleNode> nodes;
    QHash<qint32, QStringList> windows;
    int presses = 0;
    bool refusePress = false;
    // Held by the walk before its first element while a test keeps it.
    QSemaphore *gate = nullptr;

    QString add(MemoryAccessibleNode node)
    {
        const QString path = QStringLiteral("/n/") + QString::number(nodes.size());
        nodes.insert(path, std::move(node));
        return path;
    }
    QString button(const QString &title, AccessibleRole role = AccessibleRole::pushButton,
                   std::optional<bool> enabled = true)
    {
        return add({ role, { title, QString() }, enabled, {} });
    }
    // A window of the process holding the elements.
    QString window(qint32 pid, const QStringList &children)
    {
        const QString path = add({ AccessibleRole::other, { QStringLiteral("Zoom Meeting") }, std::nullopt, children });
        windows[pid].append(path);
        return path;
    }
    // The toolbar of a meeting with four people that has run 12:45.
    QString meeting(qint32 pid)
    {
        const QString toolbar
            = add({ AccessibleRole::other,
                    {},
                    std::nullopt,
                    { button(QStringLiteral("Mute")), button(QStringLiteral("Stop Video"), AccessibleRole::toggleButton),
                      button(QStringLiteral("Share Screen")), button(QStringLiteral("Leave")), button(QStringLiteral("Participants (4)")) } });
        const QString time = add({ AccessibleRole::other, { QStringLiteral("Meeting duration: 12:45") }, std::nullopt, {} });
        return window(pid, { time, toolbar });
    }
};

class MemoryAccessibleConnection : public AccessibleTree
{
public:
    explicit MemoryAccessibleConnection(MemoryAccessibleTree &tree)
        : m_tree(tree)
    {
    }

    QList<AccessibleElement> windows(qint32 pid) override
    {
        if (m_tree.gate) {
            m_tree.gate->acquire();
        }
        QMutexLocker locked(&m_tree.lock);
        QList<AccessibleElement> found;
        for (const QString &path : m_tree.windows.value(pid)) {
            found.append({ QStringLiteral("zoom"), path });
        }
        return found;
    }
    AccessibleRole role(const AccessibleElement &element) override
    {
        QMutexLocker locked(&m_tree.lock);
        ++visits;
        return m_tree.nodes.value(element.path).role;
    }
    QStringList texts(const AccessibleElement &element) override
    {
        QMutexLocker locked(&m_tree.lock);
        return m_tree.nodes.value(element.path).texts;
    }
    std::optional<bool> enabled(const AccessibleElement &element) override
    {
        QMutexLocker locked(&m_tree.lock);
        return m_tree.nodes.value(element.path).enabled;
    }
    QList<AccessibleElement> children(const AccessibleElement &element, int limit) override
    {
        QMutexLocker locked(&m_tree.lock);
        QList<AccessibleElement> found;
        for (const QString &path : m_tree.nodes.value(element.path).children) {
            if (found.size() < limit) {
                found.append({ QStringLiteral("zoom"), path });
            }
        }
        return found;
    }
    bool press(const AccessibleElement &element) override
    {
        QMutexLocker locked(&m_tree.lock);
        if (m_tree.refusePress || !m_tree.nodes.contains(element.path)) {
            return false;
        }
        ++m_tree.presses;
        QString &title = m_tree.nodes[element.path].texts[0];
        title = title == QLatin1StringView("Mute") ? QStringLiteral("Unmute") : QStringLiteral("Mute");
        return true;
    }

    int visits = 0;

private:
    MemoryAccessibleTree &m_tree;
};

class MemoryAccessibilityBus : public AccessibilityBus
{
public:
    explicit MemoryAccessibilityBus(MemoryAccessibleTree &tree)
        : m_tree(tree)
    {
    }
    bool isEnabled() const override { return enabled; }
    void enable() override
    {
        enabled = true;
        Q_EMIT changed();
    }
    std::unique_ptr<AccessibleTree> open() const override
    {
        return std::make_unique<MemoryAccessibleConnection>(m_tree);
    }

    bool enabled = true;

private:
    MemoryAccessibleTree &m_tree;
};
