#pragma once

#include "model/configuration/DockWidget.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CredentialStore;
class KeyringThread;

// The credentials of widgets: one item per widget and service host, all under one service
// name, in the system's secure store. Every operation runs on a keyring thread of its own, one
// at a time in the order they were asked for, so the thread that asks never waits on the
// keyring (locked, asking to be unlocked, or hung); the caller awaits the outcome. Failures
// throw DomainError with a finished sentence; an operation still waiting when the keychain
// goes throws TaskCancelled.
class Keychain
{
public:
    static constexpr const char *defaultService = "com.brackenfold.Halvorn.secrets";

    // A store of its own for each data folder: tests and scratch stores never see the user's
    // credentials. The store outlives the keychain and any keyring call it left running.
    Keychain(CredentialStore &store, QString service = QString::fromLatin1(defaultService));
    ~Keychain();

    QString service() const { return m_service; }

    // "<widget UUID>:<endpoint host>", the host empty when the widget has none.
    static QString account(const DockWidget &widget);
    // The widget id before the first ":", when it reads as a UUID.
    static std::optional<QUuid> widgetIdentity(const QString &account);

    QCoro::Task<std::optional<QString>> read(QString account) const;
    // An empty text deletes the item.
    QCoro::Task<> save(QString text, QString account);
    // Writes `text` only while the item still holds `expected`, as one step; false (and
    // nothing written) when it holds anything else or nothing.
    QCoro::Task<bool> replace(QString account, QString expected, QString text);
    QCoro::Task<QStringList> accounts() const;
    // Deletes the items of every widget not kept and returns how many were deleted. A listing
    // that fails fails the call, nothing deleted; where the keyring does not run it fails so
    // without asking, as asking would start it.
    QCoro::Task<int> removeOrphans(QSet<QUuid> keeping);
    // Deletes every item of the widget; one that cannot be deleted does not keep the others. A
    // listing that fails fails the call, nothing deleted.
    QCoro::Task<> deleteAll(QUuid widget);

private:
    CredentialStore &m_store;
    QString m_service;
    std::unique_ptr<KeyringThread> m_thread;
};
