#include "platform/secrets/SecretServiceCredentialStore.h"

#include "platform/PluginModule.h"
#include "platform/dbus/OwnSessionBus.h"
#include "platform/secrets/SecretsModule.h"

#include <QDBusMessage>

namespace {

// A number that is not success, for a keyring whose module cannot be loaded.
constexpr int moduleMissingStatus = -1;

SecretsModule &keyring()
{
    SecretsModule *module = SecretsModule::load();
    if (!module) {
        throw CredentialStoreError(moduleMissingStatus);
    }
    return *module;
}

} // namespace

SecretsModule *SecretsModule::load()
{
    return PluginModule::load<SecretsModule>(QStringLiteral("secrets"));
}

std::optional<QByteArray> SecretServiceCredentialStore::read(const QString &service, const QString &account)
{
    return keyring().read(service, account);
}

void SecretServiceCredentialStore::write(const QString &service, const QString &account,
                                         const QByteArray &data)
{
    keyring().write(service, account, data);
}

bool SecretServiceCredentialStore::remove(const QString &service, const QString &account)
{
    return keyring().remove(service, account);
}

QStringList SecretServiceCredentialStore::accounts(const QString &service)
{
    return keyring().accounts(service);
}

bool SecretServiceCredentialStore::running() const
{
    // This runs on the keyring's thread: a connection of its own, as blocking calls on the shared
    // one from two threads at once corrupt the heap.
    const OwnSessionBus bus(QStringLiteral("keyring"));
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    question << QStringLiteral("org.freedesktop.secrets");
    const QDBusMessage answer = bus.connection().call(question);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().constFirst().toBool();
}
