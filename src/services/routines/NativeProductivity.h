#pragma once

#include "model/routines/ContactSummary.h"
#include "model/routines/MailSummary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class Clock;
class ContactsSource;
class MailSource;
class MediaWorker;
class NotesSource;
class ScheduledWork;
struct ContactCard;

// Reads the user's newest note, the Maildir inbox and the address books for the Mail, Notes and
// Quick Contacts widgets. Every read starts and returns at once; its outcome arrives in the
// published state. Notes and Mail are read one after the other on one worker thread, contacts on
// a thread of their own; each read that has not answered within 15 seconds is given up. Main
// thread only.
class NativeProductivity : public QObject
{
    Q_OBJECT

public:
    // The source keys: of `loading` and `errors`, and what `connected` names.
    static constexpr QLatin1StringView notesKey { "notes" };
    static constexpr QLatin1StringView mailKey { "mail" };
    static constexpr QLatin1StringView contactsKey { "contacts" };
    static constexpr std::chrono::seconds deadline { 15 };
    static constexpr qsizetype noteLimit = 100'000;
    static constexpr qsizetype contactLimit = 2'000;
    // The side of a contact's thumbnail, in pixels.
    static constexpr int thumbnailSide = 56;

    // The sources may be null (a desktop without them); they must outlive the reader. Reads
    // nothing.
    NativeProductivity(Clock &clock, NotesSource *notes, MailSource *mail, ContactsSource *contacts,
                       QObject *parent = nullptr);
    // Gives up the reads under way and waits for their threads, which the sources end soon.
    ~NativeProductivity() override;

    const QList<MailSummary> &mail() const { return m_mail; }
    // The inbox's unread count; none until a Mail read succeeded.
    const std::optional<int> &unread() const { return m_unread; }
    const QString &noteTitle() const { return m_noteTitle; }
    const QString &noteBody() const { return m_noteBody; }
    const QString &noteID() const { return m_noteID; }
    const QList<ContactSummary> &contacts() const { return m_contacts; }
    // The error sentence of the last failed read, by source key.
    const QHash<QString, QString> &errors() const { return m_errors; }
    // The sources whose read runs.
    const QSet<QString> &loading() const { return m_loading; }

    // The minute's work: reads Notes and Mail when the user connected them once (`connections`),
    // a widget of their family is shown (`families`) and the source is there (a memo list
    // answers; the Maildir exists).
    void connectWanted(const QStringList &connections, const QSet<QString> &families);

    // Each starts a read unless one of the source runs.
    void connectNotes();
    void connectMail();
    void connectContacts();

    // The contacts as the reader publishes them: named ("Unnamed contact" otherwise), sorted by
    // name with the locale's collation, at most contactLimit, photos made thumbnails. Blocking.
    static QList<ContactSummary> summaries(QList<ContactCard> cards);

Q_SIGNALS:
    void changed();
    // A Notes or Mail read succeeded; the source's key.
    void connected(const QString &key);

private:
    struct Job;
    template<typename Result>
    struct Outcome;

    // Starts a job for the key: a new token, the key loading, its deadline armed. For Notes and
    // Mail an old error goes at once; the contacts error stays until the read ends.
    std::stop_token begin(const QString &key, bool keepsError);
    // Whether the job with the token still owns the key; ends it when it does.
    bool finish(const QString &key, const QUuid &token);
    void fail(const QString &key, const QString &sentence);
    template<typename Result, typename Read, typename Apply>
    void run(MediaWorker &worker, const QString &key, Read read, Apply apply);

    Clock &m_clock;
    NotesSource *m_notesSource;
    MailSource *m_mailSource;
    ContactsSource *m_contactsSource;
    std::unique_ptr<MediaWorker> m_automation;
    std::unique_ptr<MediaWorker> m_addressBook;

    QList<MailSummary> m_mail;
    std::optional<int> m_unread;
    QString m_noteTitle;
    QString m_noteBody;
    QString m_noteID;
    QList<ContactSummary> m_contacts;
    QHash<QString, QString> m_errors;
    QSet<QString> m_loading;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    // Ends the availability checks when the reader goes.
    std::stop_source m_shutdown;
};
