/*
 * Answers wishes for Notes and Mail with a message that they are not available, without contacting
 * either app. connectWanted() goes on to an app only when its connection is wanted, its family is
 * in use and the app is running.
 */
#include "routines/NativeProductivity.h"

#include <algorithm>

NativeProductivity::NativeProductivity(QObject *parent)
    : QObject(parent)
{
}

void NativeProductivity::connectWanted(const QStringList &connections, const QSet<QString> &families,
                                       const QList<RunningApp> &running)
{
    const auto runs = [&running](const char *identifier) {
        return std::any_of(running.begin(), running.end(), [identifier](const RunningApp &app) {
            return app.bundleIdentifier == QLatin1String(identifier);
        });
    };
    if (connections.contains(QStringLiteral("notes")) && families.contains(QStringLiteral("nativeNotes"))
        && runs("com.apple.Notes")) {
        connectNotes();
    }
    if (connections.contains(QStringLiteral("mail")) && families.contains(QStringLiteral("mail"))
        && runs("com.apple.mail")) {
        connectMail();
    }
}

// Like connectMail(), replaces its own entry in m_errors and emits changed() on each call, even if
// the message was already there.
void NativeProductivity::connectNotes()
{
    m_errors.insert(QStringLiteral("notes"), QStringLiteral("Notes are not available on this system yet."));
    Q_EMIT changed();
}

void NativeProductivity::connectMail()
{
    m_errors.insert(QStringLiteral("mail"), QStringLiteral("Mail is not available on this system yet."));
    Q_EMIT changed();
}
