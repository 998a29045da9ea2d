#pragma once

#include "model/configuration/DockWidget.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class CredentialStore;

// The credentials of widgets: one item per widget and service host, all under one service
// name, in the system's secure store. Failures throw DomainError with a finished sentence.
class Keychain
{
public:
    static constexpr const char *defaultService = "com.brackenfold.Halvorn.secrets";

    // A store of its own for each data folder: tests and scratch stores never see the user's
    // credentials.
    Keychain(CredentialStore &store, QString service = QString::fromLatin1(defaultService));

    QString service() const { return m_service; }

    // "<widget UUID>:<endpoint host>", the host empty when the widget has none.
    static QString account(const DockWidget &widget);
    // The widget id before the first ":", when it reads as a UUID.
    static std::optional<QUuid> widgetIdentity(const QString &account);

    std::optional<QString> read(const QString &account) const;
    // An empty text deletes the item.
    void save(const QString &text, const QString &account);
    QStringList accounts() const;
    // Deletes the items of every widget not kept; returns how many were deleted.
    int removeOrphans(const QSet<QUuid> &keeping);
    // Whether the keyring runs now; asking never starts it.
    bool running() const;
    void deleteAll(const QUuid &widget);

private:
    CredentialStore &m_store;
    QString m_service;
};
