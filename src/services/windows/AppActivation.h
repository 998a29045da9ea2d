#pragma once

#include "platform/RunningApp.h"

#include <QList>
#include <QString>

class AppActivator;
class Opener;

// One click on an application both launches and switches: a running copy of the app is
// brought forward, otherwise the path is opened. Applications are named by the path of their
// desktop entry.
namespace AppActivation {

// Looks in `running` (the desktop's listing order) for the first app whose desktop entry path
// equals `path`, both taken as absolute paths with "." and ".." segments resolved. No such
// app: the path is opened (a desktop entry is launched, a folder shown, ...) and the answer is
// true. A match that has terminated gives false. Otherwise the app is activated with all its
// windows; when that fails its entry is launched instead. False for an empty path, and when
// the facility that would act is missing.
bool bring(const QString &path, const QList<RunningApp> &running, AppActivator *activator, Opener *opener);

} // namespace AppActivation
