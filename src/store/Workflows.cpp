#include "store/Workflows.h"

#include "model/common/DisplayText.h"
#include "platform/Opener.h"
#include "services/windows/AppActivation.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString lastComponent(const QString &path)
{
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    return name.isEmpty() ? path : name;
}

// Steps are absolute paths: anything else (a web address, "~/Notes") is not there, and is
// never looked up against the program's own working folder.
bool stepExists(const QString &step)
{
    return QDir::isAbsolutePath(step) && QFileInfo::exists(step);
}

// Names in a sentence, each kept to its own direction.
QString isolatedList(const QStringList &names)
{
    QStringList isolated;
    for (const QString &name : names) {
        isolated.append(DisplayText::isolated(name));
    }
    return isolated.join(u", "_s);
}

} // namespace

namespace Workflows {

std::optional<QString> run(const QStringList &steps, Opener *opener, AppActivator *activator,
                           const std::function<QList<RunningApp>()> &running)
{
    QStringList missing;
    for (const QString &step : steps) {
        if (!stepExists(step)) {
            missing.append(lastComponent(step));
        }
    }
    if (missing.size() == 1) {
        return DisplayText::quoted(missing.first())
            + u" isn't there any more, so this workflow didn't run."_s;
    }
    if (missing.size() > 1) {
        return QString::number(missing.size())
            + u" of this workflow's steps aren't there any more, so it didn't run: "_s
            + isolatedList(missing);
    }
    if (!opener) {
        return std::nullopt;
    }
    std::optional<QList<RunningApp>> apps;
    for (const QString &step : steps) {
        if (!step.endsWith(u".desktop"_s)) {
            opener->open(step);
            continue;
        }
        if (!apps) {
            apps = running();
        }
        AppActivation::bring(step, *apps, activator, opener);
    }
    return std::nullopt;
}

} // namespace Workflows
