#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

// Asynchronous calls to system services with short timeouts, so a slow or missing service never
// holds up the caller. Failures come back as error messages, never as exceptions.
namespace DBusCalls {

// How long a service may take to answer a reading.
inline constexpr int readTimeout = 1500;

// Calls a method and waits for its answer without blocking.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString service, QString path, QString interface,
                               QString method, QVariantList arguments = {}, int timeout = readTimeout);
// One property; an invalid value when it cannot be read.
QCoro::Task<QVariant> property(QDBusConnection bus, QString service, QString path, QString interface,
                               QString name);
// Every property of an interface; empty when they cannot be read.
QCoro::Task<QVariantMap> properties(QDBusConnection bus, QString service, QString path, QString interface);
// Sets a property; the error message, empty on success.
QCoro::Task<QDBusMessage> setProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                      QString name, QVariant value, int timeout = readTimeout);

// A failed call as one sentence the user can act on, never the bus's own text: `action` is what
// the call was for ("Sleep"), `service` the service in the user's words ("the system's login
// manager"). "Sleep needs the system's login manager, which did not answer."
QString failure(const QDBusMessage &answer, const QString &action, const QString &service);

// The value of a property as a plain Qt value: text, number, path or a list of paths.
QVariant plain(const QVariant &value);

} // namespace DBusCalls
