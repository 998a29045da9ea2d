#pragma once

#include "platform/RunningApp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppActivator;
class Opener;

// Running a workflow: every step in order, or, when any step is gone, none of them.
namespace Workflows {

// Opens the steps (apps come forward when running, else start) and returns nothing, or the
// sentence saying which steps are gone. `running` is asked at most once, at the first app step.
std::optional<QString> run(const QStringList &steps, Opener *opener, AppActivator *activator,
                           const std::function<QList<RunningApp>()> &running);

} // namespace Workflows
