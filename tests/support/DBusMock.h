#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// A method of an object added to a mock: name, argument and result signatures, Python code.
struct MockMethod
{
    QString name;
    QString in;
    QString out;
    QString code;
};
Q_DECLARE_METATYPE(MockMethod)

inline QDBusArgument &operator<<(QDBusArgument &argument, const MockMethod &method)
{
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, MockMethod &method)
{
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

// One python-dbusmock template serving on the system bus, which the test runs on a private bus
// (with-system-bus.sh); it stops when this goes.
class DBusMock
{
public:
    DBusMock(const QString &templateName, const QString &service, const QJsonObject &parameters = {})
        : m_service(service)
    {
        QStringList arguments { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                QStringLiteral("--template"), templateName };
        if (!parameters.isEmpty()) {
            arguments << QStringLiteral("--parameters")
                      << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QDeadlineTimer deadline(15000);
        // The mock gives up at once when its name is still taken, as it is for a moment after
        // an earlier mock of the same service went: it starts again until it has the name.
        while (!deadline.hasExpired() && !isReady()) {
            if (m_process.state() == QProcess::NotRunning) {
                m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
                m_process.waitForStarted();
            }
            QTest::qWait(20);
        }
    }

    // Also waits (5 s at most) until the bus has let the name go, so that the next mock of the
    // service finds it free.
    ~DBusMock()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && QDBusConnection::systemBus().interface()->isServiceRegistered(m_service)) {
            QTest::qWait(20);
        }
    }

    DBusMock(const DBusMock &) = delete;
    DBusMock &operator=(const DBusMock &) = delete;

    bool isReady() const
    {
        return m_process.state() == QProcess::Running
            && QDBusConnection::systemBus().interface()->isServiceRegistered(m_service);
    }

    // A method of the mock, waited for.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::systemBus().call(message, QDBus::Block, 10000);
    }

    // One of the mock's own methods (AddObject, AddMethod, AddProperty, GetMethodCalls, ...).
    QDBusMessage mock(const QString &path, const QString &method, const QVariantList &arguments = {}) const
    {
        return call(path, QStringLiteral("org.freedesktop.DBus.Mock"), method, arguments);
    }

    // Adds an object with one interface's properties and methods under the mock's service.
    QDBusMessage addObject(const QString &parent, const QString &path, const QString &interface,
                           const QVariantMap &properties, const QList<MockMethod> &methods = {}) const
    {
        qDBusRegisterMetaType<MockMethod>();
        qDBusRegisterMetaType<QList<MockMethod>>();
        return mock(parent, QStringLiteral("AddObject"),
                    { path, interface, properties, QVariant::fromValue(methods) });
    }

    // The arguments of every call of the method on the object, oldest first.
    QList<QVariantList> calls(const QString &path, const QString &method) const
    {
        QList<QVariantList> result;
        const QDBusMessage answer = mock(path, QStringLiteral("GetMethodCalls"), { method });
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
            return result;
        }
        const QDBusArgument list = answer.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong time = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> time >> arguments;
            list.endStructure();
            for (QVariant &argument : arguments) {
                if (argument.metaType() == QMetaType::fromType<QDBusVariant>()) {
                    argument = argument.value<QDBusVariant>().variant();
                }
            }
            result.append(arguments);
        }
        list.endArray();
        return result;
    }

private:
    QString m_service;
    QProcess m_process;
};
