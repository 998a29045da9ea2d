#include "services/connection/PerThread.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>
#include <utility>

namespace PerThread {

namespace {

// The main thread's objects, newest last. Main thread only.
QList<QPointer<QObject>> &mainThreadObjects()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

void endMainThreadObjects()
{
    const QList<QPointer<QObject>> objects = std::exchange(mainThreadObjects(), {});
    for (auto object = objects.crbegin(); object != objects.crend(); ++object) {
        delete object->data();
    }
}

} // namespace

void endWithThread(QObject *object)
{
    QCoreApplication *application = QCoreApplication::instance();
    QThread *thread = QThread::currentThread();
    if (application && thread == application->thread()) {
        if (mainThreadObjects().isEmpty()) {
            qAddPostRoutine(endMainThreadObjects);
        }
        mainThreadObjects().append(object);
        return;
    }
    // The main thread without an application object never finishes: its object then stays.
    QObject::connect(thread, &QThread::finished, object, [object] { delete object; }, Qt::DirectConnection);
}

} // namespace PerThread
