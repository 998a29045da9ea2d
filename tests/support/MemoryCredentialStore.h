#pragma once

#include "platform/CredentialStore.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

// A credential store that lives in memory, for tests and previews. It can be told to fail an
// operation with a status number, to exercise the callers' error paths, and to hold every call
// until released, like a keyring that does not answer.
class MemoryCredentialStore : public CredentialStore
{
public:
    enum class Operation
    {
        Read,
        Write,
        Remove,
        List
    };

    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    bool remove(const QString &service, const QString &account) override;
    QStringList accounts(const QString &service) override;
    bool running() const override { return m_running; }
    // A store that is not running still answers, as a keyring the bus would start does.
    void setRunning(bool running) { m_running = running; }

    // Every later call of the operation fails with the status; with an account, only the calls
    // about that account.
    void fail(Operation operation, int status, const QString &account = QString());
    void clearFailures();

    // While held, every call waits until release().
    void hold();
    void release();
    // How many calls wait on a hold.
    int waiting() const;

private:
    struct Item
    {
        QString service;
        QString account;
        QByteArray data;
    };

    struct Failure
    {
        Operation operation;
        int status;
        QString account;
    };

    // With the mutex held.
    void waitWhileHeld();
    void throwIfFailing(Operation operation, const QString &account) const;
    qsizetype indexOf(const QString &service, const QString &account) const;

    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_holding = false;
    int m_waiting = 0;
    // In the order they were added, the order a listing returns.
    QList<Item> m_items;
    QList<Failure> m_failures;
    bool m_running = true;
};
