#include "services/windows/AppActivation.h"

#include "platform/AppActivator.h"
#include "platform/Opener.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace AppActivation {

namespace {

// Absolute, with "." and ".." segments and doubled or trailing slashes resolved; links are
// not followed.
QString standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool bring(const QString &path, const QList<RunningApp> &running, AppActivator *activator, Opener *opener)
{
    if (path.isEmpty()) {
        return false;
    }
    const QString target = standardized(path);
    const auto match = std::find_if(running.cbegin(), running.cend(), [&](const RunningApp &app) {
        return !app.bundlePath.isEmpty() && standardized(app.bundlePath) == target;
    });
    if (match == running.cend()) {
        if (!opener) {
            return false;
        }
        // The answer of the desktop is not waited for.
        opener->open(path);
        return true;
    }
    if (match->terminated) {
        return false;
    }
    if (activator && activator->activate(match->pid)) {
        return true;
    }
    if (!opener) {
        return false;
    }
    opener->launchEntry(match->bundlePath, {});
    return true;
}

} // namespace AppActivation
