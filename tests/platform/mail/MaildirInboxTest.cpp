/*
 * Builds Maildir folders by hand and checks what DesktopMailbox makes of them: the unread count,
 * the newest messages, the decoded headers and the error for a missing folder. The tests share one
 * temporary directory but use a folder name each, so their messages do not mix. deliver() fills a
 * folder, and readInbox() points the mailbox at it through MAILDIR.
 */
#include "model/common/DomainError.h"
#include "platform/mail/DesktopMailbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Delivers a message into new/ or cur/ under a name that carries its delivery second.
void deliver(const QString &maildir, bool fresh, qint64 second, const QString &info,
             const QByteArray &message)
{
    // Second 100 with info ":2,S" gives "100.M1P2.test:2,S"; the letters after ":2," are the
    // flags, S for seen and R for replied.
    const QString name = QString("%1.M1P2.test%2").arg(second).arg(info);
    QFile file(maildir + (fresh ? "/new/" : "/cur/") + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(message);
}

QByteArray message(const QByteArray &headers)
{
    // The headers come without a final line end: the first CRLF ends the last header, the second
    // is the empty line before the body.
    return headers + "\r\n\r\nBody text.\r\n";
}

MailboxRead readInbox(const QString &folder)
{
    // Starts empty rather than from the system environment, so the user's own MAILDIR cannot leak
    // in.
    QProcessEnvironment environment;
    environment.insert("MAILDIR", folder);
    DesktopMailbox mailbox(environment);
    // Nothing keeps the stop source, so a stop is never requested and the read runs to its end.
    return mailbox.read(std::stop_source().get_token());
}

} // namespace

// A Maildir in a temporary folder, read through the mail module as the reader reads it.
class MaildirInboxTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString makeMaildir(const QString &name)
    {
        const QString folder = m_home.filePath(name);
        for (const char *part : { "/new", "/cur", "/tmp" }) {
            if (!QDir().mkpath(folder + part)) {
                return {};
            }
        }
        return folder;
    }

private Q_SLOTS:
    // 35 messages, 5 in new/ and 30 in cur/ of which 7 lack the Seen flag: the 20 newest, newest
    // first, and 12 unread.
    void readsTheNewestAndCountsUnread()
    {
        const QString folder = makeMaildir("busy");
        for (int i = 0; i < 35; ++i) {
            const bool fresh = i >= 30;
            // Unread in cur/ are 0, 4, 8, 12, 16, 20 and 24, seven in all; the bound keeps 28 out.
            // The five in new/ carry no flags and bring the count to 12.
            const QString info = fresh ? "" : (i % 4 == 0 && i < 28 ? ":2," : ":2,RS");
            deliver(folder, fresh, 1'700'000'000 + i, info,
                    message(QString("From: Sender %1 <s%1@example.com>\r\nSubject: Message %1\r\n"
                                    "Message-ID: <m%1@example.com>")
                                .arg(i)
                                .toUtf8()));
        }
        const MailboxRead read = readInbox(folder);
        // Counted over the whole inbox: 0, 4, 8 and 12 are unread yet too old to be among the 20
        // listed, 34 down to 15.
        QCOMPARE(read.unread, 12);
        QCOMPARE(read.messages.size(), 20);
        QCOMPARE(read.messages.first(),
                 (MailSummary { "<m34@example.com>", "Message 34", "Sender 34 <s34@example.com>" }));
        QCOMPARE(read.messages.last().subject, "Message 15");
    }

    void readsAnEmptyInbox()
    {
        const MailboxRead read = readInbox(makeMaildir("empty"));
        QCOMPARE(read.unread, 0);
        QVERIFY(read.messages.isEmpty());
    }

    // Headers as they come: none, encoded, folded, raw; and entries that are not messages.
    void readsHeadersAndSkipsWhatIsNoMessage()
    {
        const QString folder = makeMaildir("odd");
        // White space between two adjacent encoded words is dropped in decoding, so the folded
        // subject joins as "ausKöln"; the underscore within a word is a space.
        deliver(folder, false, 100, ":2,S",
                message("From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <j@example.com>\r\n"
                        "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus?=\r\n =?UTF-8?Q?K=C3=B6ln?=\r\n"
                        "Message-ID: <a@example.com>"));
        // With neither Subject nor Message-ID, it is expected as "No subject" with the id "1",
        // equal to its place in the list counted from 0.
        deliver(folder, false, 200, ":2,S", message("From: nobody@example.com"));
        deliver(folder, false, 300, ":2,S",
                message("Subject: Folded\r\n\tsubject line\r\nMessage-ID: <b@example.com>"));
        // A link to a message elsewhere and a FIFO: neither counts, and the FIFO never blocks.
        QFile outside(m_home.filePath("outside.eml"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(message("Subject: Outside"));
        outside.close();
        // By name, the link and the FIFO would be the newest messages and unread, so counting
        // either would change both results below.
        QVERIFY(QFile::link(outside.fileName(), folder + "/cur/900.M1P2.link:2,"));
        // A plain open of a FIFO for reading waits for a writer, and none comes here.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/cur/950.M1P2.fifo:2,").constData(), 0600), 0);
        // A dot file is one being written.
        QFile hidden(folder + "/new/.999.tmp");
        QVERIFY(hidden.open(QIODevice::WriteOnly));

        const MailboxRead read = readInbox(folder);
        // The three real messages are flagged seen, so any unread would come from an entry to be
        // skipped.
        QCOMPARE(read.unread, 0);
        QCOMPARE(
            read.messages,
            (QList<MailSummary> { { "<b@example.com>", "Folded subject line", "" },
                                  { "1", "No subject", "nobody@example.com" },
                                  { "<a@example.com>", "Grüße ausKöln", "Jörg Müller <j@example.com>" } }));
    }

    void saysWhereNoMaildirWasFound()
    {
        const QString folder = m_home.filePath("missing");
        try {
            readInbox(folder);
            QFAIL("a missing Maildir was read");
        } catch (const DomainError &error) {
            // The path stands between invisible Unicode isolates, which keep its writing direction
            // from reordering the sentence; the comparison includes them.
            QCOMPARE(
                error.message(),
                QString("No mail folder was found at \u201C\u2068%1\u2069\u201D. Keep your inbox there as a "
                        "Maildir, or set MAILDIR, then connect again.")
                    .arg(folder));
        }
    }
};

QTEST_GUILESS_MAIN(MaildirInboxTest)
#include "MaildirInboxTest.moc"
