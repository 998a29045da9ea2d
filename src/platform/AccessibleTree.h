#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One element of another program's accessibility tree: the bus peer that serves it and its
// object path. A plain value, usable on any connection to the same bus.
struct AccessibleElement
{
    QString service;
    QString path;

    bool operator==(const AccessibleElement &) const = default;
};

// What kind of element it is, as far as reading a toolbar needs to know.
enum class AccessibleRole { other, pushButton, toggleButton, checkBox };

// One connection to the desktop's accessibility tree, used only on the thread that opened it.
// Every request is bounded by the tree's own short timeout; one that fails or times out reads
// as absent.
class AccessibleTree
{
public:
    virtual ~AccessibleTree() = default;

    // The frames, windows and dialogs of the application whose bus peer runs as the process;
    // empty when no application of that process is on the bus.
    virtual QList<AccessibleElement> windows(qint32 pid) = 0;
    virtual AccessibleRole role(const AccessibleElement &element) = 0;
    // Its name, description and text, in that order, each one that reads (empty ones too).
    virtual QStringList texts(const AccessibleElement &element) = 0;
    // Whether it takes input; nothing when that cannot be read.
    virtual std::optional<bool> enabled(const AccessibleElement &element) = 0;
    // Its children, in order, at most `limit` of them.
    virtual QList<AccessibleElement> children(const AccessibleElement &element, int limit) = 0;
    // Performs its press action; false when it has none or the program refused.
    virtual bool press(const AccessibleElement &element) = 0;
};

// The desktop's accessibility support: whether it is switched on, switching it on, and trees to
// read. Main thread, except open(), which any thread may call for a tree of its own.
class AccessibilityBus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop's accessibility support is on, as last heard; programs only show
    // their controls on the bus while it is.
    virtual bool isEnabled() const = 0;
    // Asks the desktop to switch it on; isEnabled() follows once it has.
    virtual void enable() = 0;
    // A connection of the calling thread's own; null when the bus cannot be reached.
    virtual std::unique_ptr<AccessibleTree> open() const = 0;

Q_SIGNALS:
    void changed();
};
