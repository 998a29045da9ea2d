/*
 * Keeps credentials in a list guarded by one mutex. Reads, writes, removals and listings take the
 * same path: lock, wait out any hold, throw if a matching failure is set, and only then touch the
 * items. A call that fails therefore leaves the items as they were, and a failure set during a
 * hold also hits the calls already waiting.
 */
#include "support/MemoryCredentialStore.h"

std::optional<QByteArray> MemoryCredentialStore::read(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_mutex);
    waitWhileHeld();
    throwIfFailing(Operation::Read, account);
    const qsizetype index = indexOf(service, account);
    if (index < 0) {
        // An absent item gives nullopt, whereas one stored with empty data gives an empty array.
        return std::nullopt;
    }
    return m_items[index].data;
}

void MemoryCredentialStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    const QMutexLocker locker(&m_mutex);
    waitWhileHeld();
    throwIfFailing(Operation::Write, account);
    const qsizetype index = indexOf(service, account);
    if (index < 0) {
        m_items.append(Item { service, account, data });
    } else {
        // Replaced in place, so the pair of service and account stays unique and keeps its
        // position in listings.
        m_items[index].data = data;
    }
}

bool MemoryCredentialStore::remove(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_mutex);
    waitWhileHeld();
    throwIfFailing(Operation::Remove, account);
    const qsizetype index = indexOf(service, account);
    if (index < 0) {
        return false;
    }
    m_items.removeAt(index);
    return true;
}

QStringList MemoryCredentialStore::accounts(const QString &service)
{
    const QMutexLocker locker(&m_mutex);
    waitWhileHeld();
    // A listing concerns no single account, so only a List failure set without an account matches.
    throwIfFailing(Operation::List, QString());
    QStringList names;
    for (const Item &item : std::as_const(m_items)) {
        if (item.service == service) {
            names.append(item.account);
        }
    }
    return names;
}

void MemoryCredentialStore::fail(Operation operation, int status, const QString &account)
{
    const QMutexLocker locker(&m_mutex);
    m_failures.append(Failure { operation, status, account });
}

void MemoryCredentialStore::clearFailures()
{
    const QMutexLocker locker(&m_mutex);
    m_failures.clear();
}

void MemoryCredentialStore::hold()
{
    const QMutexLocker locker(&m_mutex);
    m_holding = true;
}

void MemoryCredentialStore::release()
{
    const QMutexLocker locker(&m_mutex);
    m_holding = false;
    m_released.wakeAll();
}

int MemoryCredentialStore::waiting() const
{
    const QMutexLocker locker(&m_mutex);
    return m_waiting;
}

void MemoryCredentialStore::waitWhileHeld()
{
    // Counted under the mutex, so waiting() sees only calls parked in the wait below or still
    // waking from it.
    ++m_waiting;
    while (m_holding) {
        // The wait gives up the mutex, which lets release() and waiting() in. The loop checks
        // again on waking, so a new hold() made before this thread runs keeps it waiting.
        m_released.wait(&m_mutex);
    }
    --m_waiting;
}

void MemoryCredentialStore::throwIfFailing(Operation operation, const QString &account) const
{
    // The first match in the order of the fail() calls decides the status; a later one for the
    // same call has no effect until clearFailures().
    for (const Failure &failure : m_failures) {
        if (failure.operation == operation && (failure.account.isEmpty() || failure.account == account)) {
            throw CredentialStoreError(failure.status);
        }
    }
}

qsizetype MemoryCredentialStore::indexOf(const QString &service, const QString &account) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].service == service && m_items[i].account == account) {
            return i;
        }
    }
    return -1;
}
