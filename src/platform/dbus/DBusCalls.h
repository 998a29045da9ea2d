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

// The value of a property as a plain Qt value: text, number, path or a list of paths.
QVariant plain(const QVariant &value);

} // namespace DBusCalls
