#include "services/routines/NativeProductivity.h"

#include "model/catalog/WidgetFamily.h"

#include <algorithm>

NativeProductivity::NativeProductivity(QObject *parent)
    : QObject(parent)
{
}

void NativeProductivity::connectWanted(const QStringList &connections, const QSet<QString> &families,
                                       const QList<RunningApp> &running)
{
    struct Source
    {
        const char *key;
        QLatin1StringView family;
        // The desktop-entry ids of the apps whose data the reader reads. Neither source has a
        // reader on this system yet, so no running app opens its gate.
        QStringList apps;
        void (NativeProductivity::*connect)();
    };
    const Source sources[] = {
        { "notes", WidgetFamily::nativeNotes, {}, &NativeProductivity::connectNotes },
        { "mail", WidgetFamily::mail, {}, &NativeProductivity::connectMail },
    };
    for (const Source &source : sources) {
        const bool appRuns = std::any_of(running.begin(), running.end(), [&source](const RunningApp &app) {
            return source.apps.contains(app.bundleIdentifier);
        });
        if (appRuns && connections.contains(QLatin1String(source.key)) && families.contains(source.family)) {
            (this->*source.connect)();
        }
    }
}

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
