/*
 * Fakes the notes, mail and contacts sources on one shared base, FakeReading, which scripts the
 * outcome of a read. The test's thread sets that outcome while worker threads sit in readNow(), so
 * both sides meet at one mutex and a condition variable. An outcome stays in force for later reads
 * until it is replaced.
 */
#pragma once

#include "model/common/DomainError.h"
#include "platform/ContactsSource.h"
#include "platform/MailSource.h"
#include "platform/NotesSource.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// What a fake source does when read: answers, fails with a sentence, or hangs until released
// or told to stop. Reads run on the reader's worker threads.
template<typename Answer>
class FakeReading
{
public:
    void answer(Answer value)
    {
        // Clears an earlier failure but does not release a hanging read; setHanging(false) does
        // that.
        const std::lock_guard lock(m_mutex);
        m_answer = std::move(value);
        m_error.clear();
    }
    void fail(const QString &sentence)
    {
        const std::lock_guard lock(m_mutex);
        // The stored answer is kept, yet a non-empty sentence wins over it until answer() is
        // called.
        m_error = sentence;
    }
    void setHanging(bool hanging)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_hanging = hanging;
        }
        // Notified after the lock is released, so woken readers can take the mutex straight away.
        m_wake.notify_all();
    }
    int reads() const { return m_reads.load(); }

protected:
    Answer readNow(const std::stop_token &stop)
    {
        // Counted before the wait, so a test can tell that a read has begun while it still hangs.
        ++m_reads;
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, stop, [this] { return !m_hanging; });
        // A stop comes before both failure and answer: the reader gets an empty Answer and no
        // exception, even if nothing was hanging.
        if (stop.stop_requested()) {
            return {};
        }
        if (!m_error.isEmpty()) {
            throw DomainError(m_error);
        }
        return m_answer;
    }

private:
    std::mutex m_mutex;
    // The _any variant is needed for the wait that takes a stop token.
    std::condition_variable_any m_wake;
    Answer m_answer {};
    QString m_error;
    bool m_hanging = false;
    std::atomic<int> m_reads { 0 };
};

class FakeNotes : public NotesSource, public FakeReading<LatestNote>
{
public:
    std::atomic<bool> available { true };
    bool isAvailable(std::stop_token) override { return available; }
    LatestNote newest(std::stop_token stop) override { return readNow(stop); }
};

class FakeMail : public MailSource, public FakeReading<MailboxRead>
{
public:
    std::atomic<bool> available { true };
    QString folder() const override { return QStringLiteral("/home/test/Maildir"); }
    bool isAvailable() const override { return available; }
    MailboxRead read(std::stop_token stop) override { return readNow(stop); }
};

class FakeContacts : public ContactsSource, public FakeReading<QList<ContactCard>>
{
public:
    // The limit each read was asked with.
    QList<qsizetype> limits;
    QList<ContactCard> read(std::stop_token stop, qsizetype limit) override
    {
        limits.append(limit);
        // The limit is only recorded; the scripted answer is returned uncut, however long it is.
        return readNow(stop);
    }
};
