/*
 * Runs each read as a job: begin() records a token, a stop source and a deadline on the main
 * thread, a worker does the blocking read, and a queued call brings the outcome back. The answer
 * and the deadline race for finish(), and the first to pass it ends the job, so a read publishes
 * one outcome at most. Workers touch none of the published fields; they hold `this` just to
 * address the queued calls. The source connects differ in their source, worker and apply step.
 */
#include "services/routines/NativeProductivity.h"

#include "model/catalog/WidgetFamily.h"
#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/ContactsSource.h"
#include "platform/MailSource.h"
#include "platform/NotesSource.h"
#include "services/icons/PictureDecoder.h"
#include "services/media/MediaWorker.h"

#include <QBuffer>
#include <QCollator>
#include <QImage>
#include <QPointer>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// One read of a source. It stays in m_jobs after its end, until the next read of the key replaces
// it, so m_loading and not m_jobs tells whether a read runs.
struct NativeProductivity::Job
{
    QUuid token = QUuid::createUuid();
    std::stop_source stop;
    std::unique_ptr<ScheduledWork> deadline;
};

// What the worker hands back: without a value, `error` holds the sentence to show.
template<typename Result>
struct NativeProductivity::Outcome
{
    std::optional<Result> value;
    QString error;
};

namespace {

// The name a source goes by in its sentences.
QString sourceName(const QString &key)
{
    if (key == NativeProductivity::notesKey) {
        return u"Notes"_s;
    }
    return key == NativeProductivity::mailKey ? u"Mail"_s : u"Contacts"_s;
}

QString lateSentence(const QString &key)
{
    // The 15 is written out, so it has to change together with `deadline`.
    return u"%1 didn't answer within 15 seconds. Try again."_s.arg(sourceName(key));
}

// Cuts at most `limit` UTF-16 units, never inside a surrogate pair.
QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit) {
        return text;
    }
    // With a limit of 100,000, a high surrogate at index 99,999 would lose its partner, so 99,999
    // units are kept. The limit must be at least 1, as the unit before it is looked at.
    const qsizetype end = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(end);
}

// A missing, undecodable or unsavable photo gives none, so one bad picture never fails the whole
// contacts read.
std::optional<QByteArray> thumbnail(const std::optional<QByteArray> &photo)
{
    if (!photo) {
        return std::nullopt;
    }
    try {
        const QImage image = PictureDecoder::decode(*photo, NativeProductivity::thumbnailSide);
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            return png;
        }
    } catch (const DomainError &) {
        // A photo that cannot be decoded is simply not shown.
    }
    return std::nullopt;
}

} // namespace

NativeProductivity::NativeProductivity(Clock &clock, NotesSource *notes, MailSource *mail,
                                       ContactsSource *contacts, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_notesSource(notes)
    , m_mailSource(mail)
    , m_contactsSource(contacts)
    , m_automation(std::make_unique<MediaWorker>(u"Halvorn.native-automation"_s))
    , m_addressBook(std::make_unique<MediaWorker>(u"Halvorn.contacts"_s))
{
    // The threads run only while there is something to read.
    m_automation->setParked(true);
    m_addressBook->setParked(true);
}

NativeProductivity::~NativeProductivity()
{
    // Every stop is requested before either worker is waited for, so the reads can wind down at
    // the same time. m_shutdown reaches the Notes availability check, which belongs to no job.
    m_shutdown.request_stop();
    for (const std::shared_ptr<Job> &job : std::as_const(m_jobs)) {
        job->stop.request_stop();
    }
    m_automation->stop();
    m_addressBook->stop();
}

void NativeProductivity::connectWanted(const QStringList &connections, const QSet<QString> &families)
{
    // The availability checks may block, so they run on the worker and only a yes comes back,
    // queued to the main thread. The connect called there looks at m_loading again, as the user
    // may have started a read meanwhile.
    const std::stop_token stop = m_shutdown.get_token();
    if (m_notesSource && connections.contains(notesKey) && families.contains(WidgetFamily::nativeNotes)) {
        NotesSource *source = m_notesSource;
        m_automation->post([this, source, stop] {
            if (source->isAvailable(stop)) {
                QMetaObject::invokeMethod(this, &NativeProductivity::connectNotes, Qt::QueuedConnection);
            }
        });
    }
    if (m_mailSource && connections.contains(mailKey) && families.contains(WidgetFamily::mail)) {
        MailSource *source = m_mailSource;
        m_automation->post([this, source] {
            if (source->isAvailable()) {
                QMetaObject::invokeMethod(this, &NativeProductivity::connectMail, Qt::QueuedConnection);
            }
        });
    }
}

std::stop_token NativeProductivity::begin(const QString &key, bool keepsError)
{
    if (const std::shared_ptr<Job> old = m_jobs.value(key)) {
        // A read given up at its deadline may still run: it stops, and its answer is dropped.
        old->stop.request_stop();
    }
    auto job = std::make_shared<Job>();
    const QUuid token = job->token;
    // The callback holds the token, not the job: the job owns its deadline, so holding it here
    // would keep both alive in a circle.
    job->deadline = m_clock.schedule(deadline, [this, key, token] {
        if (finish(key, token)) {
            fail(key, lateSentence(key));
        }
    });
    m_jobs.insert(key, job);
    m_loading.insert(key);
    if (!keepsError) {
        m_errors.remove(key);
    }
    Q_EMIT changed();
    return job->stop.get_token();
}

// The token rejects an answer from a replaced job, and m_loading one that comes after the job
// ended. If the deadline passes at 15 seconds and the answer comes at 16, the key is no longer
// loading and the answer is dropped.
bool NativeProductivity::finish(const QString &key, const QUuid &token)
{
    const std::shared_ptr<Job> job = m_jobs.value(key);
    if (!job || job->token != token || !m_loading.contains(key)) {
        return false;
    }
    m_loading.remove(key);
    // After a deadline this tells the read still running to give up; after an answer the read is
    // over and it changes nothing.
    job->stop.request_stop();
    return true;
}

// Leaves the values of the last good read in place, so an old note or mailbox stays published
// beside the error.
void NativeProductivity::fail(const QString &key, const QString &sentence)
{
    m_loading.remove(key);
    m_errors.insert(key, sentence);
    Q_EMIT changed();
}

template<typename Result, typename Read, typename Apply>
void NativeProductivity::run(MediaWorker &worker, const QString &key, Read read, Apply apply)
{
    const bool isContacts = key == contactsKey;
    const std::stop_token stop = begin(key, isContacts);
    const QUuid token = m_jobs.value(key)->token;
    worker.post([this, key, token, stop, isContacts, read = std::move(read), apply = std::move(apply)] {
        if (!isContacts) {
            ProbeCounters::bump(Probe::appleScriptRun);
        }
        // Shared so that the queued call, whose captures are const, can still move the value out
        // instead of copying a long list.
        auto outcome = std::make_shared<Outcome<Result>>();
        try {
            outcome->value = read(stop);
        } catch (const DomainError &error) {
            outcome->error = error.message();
        } catch (const std::exception &) {
            outcome->error = u"%1 could not be read. Try again."_s.arg(sourceName(key));
        }
        // Whoever requested the stop has already settled the key or is replacing it. A stop can
        // still come just after this test, which is why finish() decides again on the main thread.
        if (stop.stop_requested()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, key, token, isContacts, outcome, apply] {
                if (!finish(key, token)) {
                    return;
                }
                // The finished job stays in m_jobs, so its deadline is dropped here. finish()
                // can't do it, since the deadline's own callback calls finish() and would destroy
                // the work it runs in.
                m_jobs.value(key)->deadline.reset();
                if (!outcome->value) {
                    fail(key, outcome->error);
                    return;
                }
                apply(std::move(*outcome->value));
                // begin() left the old contacts error standing during the read, so success has to
                // clear it.
                if (isContacts) {
                    m_errors.remove(key);
                }
                Q_EMIT changed();
                // Sent after changed(), when the new values are in place and the key no longer
                // loads.
                if (!isContacts) {
                    Q_EMIT connected(key);
                }
            },
            Qt::QueuedConnection);
    });
}

void NativeProductivity::connectNotes()
{
    if (m_loading.contains(notesKey)) {
        return;
    }
    if (!m_notesSource) {
        fail(notesKey, u"Notes can't be read on this desktop."_s);
        return;
    }
    NotesSource *source = m_notesSource;
    run<LatestNote>(
        *m_automation, notesKey, [source](std::stop_token stop) { return source->newest(std::move(stop)); },
        [this](LatestNote note) {
            m_noteID = note.id;
            m_noteTitle = note.title;
            m_noteBody = cut(note.body, noteLimit);
        });
}

void NativeProductivity::connectMail()
{
    if (m_loading.contains(mailKey)) {
        return;
    }
    if (!m_mailSource) {
        fail(mailKey, u"Mail can't be read on this desktop."_s);
        return;
    }
    MailSource *source = m_mailSource;
    run<MailboxRead>(
        *m_automation, mailKey, [source](std::stop_token stop) { return source->read(std::move(stop)); },
        [this](MailboxRead read) {
            m_unread = read.unread;
            m_mail = std::move(read.messages);
        });
}

void NativeProductivity::connectContacts()
{
    if (m_loading.contains(contactsKey)) {
        return;
    }
    if (!m_contactsSource) {
        fail(contactsKey, u"Contacts can't be read on this desktop."_s);
        return;
    }
    ContactsSource *source = m_contactsSource;
    // The summaries are made inside the read, so sorting and photo decoding stay off the main
    // thread.
    run<QList<ContactSummary>>(
        *m_addressBook, contactsKey,
        [source](std::stop_token stop) { return summaries(source->read(std::move(stop), contactLimit)); },
        [this](QList<ContactSummary> contacts) { m_contacts = std::move(contacts); });
}

QList<ContactSummary> NativeProductivity::summaries(QList<ContactCard> cards)
{
    // Named before sorting, so nameless cards are ordered under "Unnamed contact" and not as empty
    // names.
    for (ContactCard &card : cards) {
        if (card.name.isEmpty()) {
            card.name = u"Unnamed contact"_s;
        }
    }
    // The user's collation orders the names; letter case never does.
    QCollator collator(UserLocale::of(UserLocale::Category::collate));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Room 2" comes before "Room 10".
    collator.setNumericMode(true);
    // Positions are sorted instead of the cards, which stay put with their photos. The stable sort
    // keeps cards with equal names in the source's order.
    std::vector<qsizetype> order(size_t(cards.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return collator.compare(cards.at(a).name, cards.at(b).name) < 0;
    });
    QList<ContactSummary> contacts;
    // Cut after sorting, so the names last in order are the ones dropped, and no thumbnail is made
    // for them.
    const qsizetype kept = std::min(contactLimit, cards.size());
    contacts.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i) {
        ContactCard &card = cards[order[size_t(i)]];
        contacts.append(ContactSummary { card.id, card.name, card.phone, card.email, thumbnail(card.photo) });
    }
    return contacts;
}
