#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The system's secure store of secrets: one item per (service, account) with opaque data.
// Failures throw CredentialStoreError carrying the store's status number.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // Nothing when no item exists.
    virtual std::optional<QByteArray> read(const QString &service, const QString &account) = 0;
    // Replaces the item's data, adding the item when there is none.
    virtual void write(const QString &service, const QString &account, const QByteArray &data) = 0;
    // True when an item was deleted.
    virtual bool remove(const QString &service, const QString &account) = 0;
    // The account names of every item of the service; empty when there is none.
    virtual QStringList accounts(const QString &service) = 0;
    // Whether the store's service runs now; asking never starts it.
    virtual bool running() const = 0;
};

class CredentialStoreError : public std::exception
{
public:
    explicit CredentialStoreError(int status)
        : m_status(status)
    {
    }
    int status() const { return m_status; }
    const char *what() const noexcept override { return "credential store failure"; }

private:
    int m_status;
};
