/*
 * Derives the identity of an application from its desktop entry, so that
 * "/a/b/org.example.App.desktop" gives "org.example.App".
 */
#include "services/icons/AppIdentity.h"

#include "platform/RunningApp.h"

QString AppIdentity::of(const QString &path)
{
    const QString suffix = QStringLiteral(".desktop");
    if (path.endsWith(suffix)) {
        // Without a slash lastIndexOf() gives -1, so the name starts at 0.
        const QString file = path.mid(path.lastIndexOf(u'/') + 1);
        const QString id = file.chopped(suffix.size());
        // A file called just ".desktop" leaves no name, and its whole path is returned.
        if (!id.isEmpty()) {
            return id;
        }
    }
    return path;
}

QString AppIdentity::of(const RunningApp &app)
{
    if (!app.bundleIdentifier.isEmpty()) {
        return app.bundleIdentifier;
    }
    return app.bundlePath;
}
