#include "platform/media/MediaThread.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace MediaThread {

namespace {

QThread *thread()
{
    // Never deleted: at quit it may still be waiting for a server that hangs, and the program
    // waits for it only a little.
    static QThread *const started = [] {
        auto *made = new QThread;
        made->setObjectName(QStringLiteral("Media"));
        made->start();
        qAddPostRoutine([] {
            thread()->quit();
            if (!thread()->wait(1000)) {
                qCWarning(lcPlatform) << "The media thread did not end in time";
            }
        });
        return made;
    }();
    return started;
}

} // namespace

QObject *context()
{
    static QObject *const object = [] {
        auto *made = new QObject;
        made->moveToThread(thread());
        return made;
    }();
    return object;
}

} // namespace MediaThread
