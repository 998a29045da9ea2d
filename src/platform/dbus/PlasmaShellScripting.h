#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>
#include <optional>

// Plasma's desktop scripting, reached on the session bus through plasmashell's evaluateScript:
// a script runs inside the shell and what it print()s comes back. The script is code the shell
// runs, so callers build it only from their own text and JSON-encoded values. A script waits at
// most a second for its answer, and none at all for a while after the shell left one unanswered.
class PlasmaShellScripting
{
public:
    explicit PlasmaShellScripting(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // What the script printed; nothing when the shell is not running, refused the script
    // (locked widgets, a policy) or the script failed.
    std::optional<QString> evaluate(const QString &script) const;
    // The shell owns its name on the bus.
    bool running() const;
    // The shell left the last script unanswered (it hangs, or is stopped), and has answered none
    // since.
    bool unanswered() const { return m_unanswered; }

    static const QString service;

private:
    QDBusConnection m_bus;
    // Until when scripts fail at once: the shell left one unanswered.
    mutable QDeadlineTimer m_quietUntil;
    mutable bool m_unanswered = false;
};
