/*
 * Runs a list of paths in two passes. The first checks every step, and one missing step stops the
 * run with an error before anything opens. The second opens the steps in order, sending names
 * ending in ".desktop" through AppActivation and the rest straight to the opener.
 */
#include "platform/Opener.h"
#include "platform/RunningAppsSource.h"
#include "store/AppStore.h"
#include "windows/AppActivation.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString lastComponent(const QString &path)
{
    // cleanPath drops a trailing slash, so "/home/Notes/" gives "Notes"; "/" has nothing after its
    // slash and is returned whole.
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    return name.isEmpty() ? path : name;
}

// Steps are absolute paths: anything else (a web address, "~/Notes") is not there, and is
// never looked up against the program's own working folder.
bool stepExists(const QString &step)
{
    return QDir::isAbsolutePath(step) && QFileInfo::exists(step);
}

} // namespace

void AppStore::runWorkflow(const QStringList &steps)
{
    QStringList missing;
    for (const QString &step : steps) {
        if (!stepExists(step)) {
            missing.append(lastComponent(step));
        }
    }
    if (missing.size() == 1) {
        setError(u"\u201c"_s + missing.first()
                 + u"\u201d isn't there any more, so this workflow didn't run."_s);
        return;
    }
    if (missing.size() > 1) {
        setError(QString::number(missing.size())
                 + u" of this workflow's steps aren't there any more, so it didn't run: "_s
                 + missing.join(u", "_s));
        return;
    }

    Opener *const opener = m_environment.opener;
    if (!opener) {
        return;
    }
    // Filled at the first ".desktop" step and reused for later ones, so apps started during this
    // run are not in it.
    std::optional<QList<RunningApp>> running;
    for (const QString &step : steps) {
        if (!step.endsWith(u".desktop"_s)) {
            opener->open(step);
            continue;
        }
        if (!running) {
            running = m_environment.runningApps ? m_environment.runningApps->list() : m_runningApps;
        }
        AppActivation::bring(step, *running, m_environment.activator, opener);
    }
}
