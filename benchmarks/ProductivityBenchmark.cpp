// Times the two costs of the Mail and Quick Contacts widgets that grow with the user's data:
// - a keystroke in the contact search over 2,000 contacts until the list is painted again, as the
//   panel does it (a linear pass over the names, then the rows in view painted); the peer is a
//   QListWidget of the same names that hides the rows that do not match, Qt's plain way;
// - one read of a Maildir inbox of 50,000 messages, as the reader's worker thread runs it; the
//   peer is QDir listing the same two folders, which reads no header at all. The main thread's
//   share of starting a read is timed on its own.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/productivity_benchmark

#include "model/routines/FavoriteContacts.h"
#include "platform/Clock.h"
#include "platform/mail/DesktopMailbox.h"
#include "services/routines/NativeProductivity.h"
#include "ui/routines/ContactListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QList<ContactSummary> people()
{
    const QStringList first { u"Ann"_s,   u"Bob"_s,   u"Chloé"_s, u"Dmitri"_s, u"Eva"_s,
                              u"Farid"_s, u"Greta"_s, u"Hiro"_s,  u"Ines"_s,   u"Jonas"_s };
    QList<ContactSummary> contacts;
    for (int i = 0; i < 2000; ++i) {
        contacts.append(ContactSummary { QString::number(i), u"%1 Person%2"_s.arg(first.at(i % 10)).arg(i),
                                         u"+1 555 %1"_s.arg(i, 4, 10, QLatin1Char('0')),
                                         u"p%1@example.com"_s.arg(i), std::nullopt });
    }
    return contacts;
}

// The queries of typing "ann" and deleting it again.
const QStringList keystrokes { u"a"_s, u"an"_s, u"ann"_s, u"an"_s, u"a"_s, QString() };

void contactSearchKeystroke(benchmark::State &state)
{
    const QList<ContactSummary> contacts = people();
    ContactListView view(290);
    view.resize(300, 290);
    view.setContacts(contacts, QStringLiteral("3\n7"));
    view.show();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    qsizetype next = 0;
    for (auto _ : state) {
        const QString &query = keystrokes.at(next++ % keystrokes.size());
        view.setContacts(FavoriteContacts::matching(contacts, query), QStringLiteral("3\n7"));
        // The rows are placed as the event loop would before the next paint.
        view.doItemsLayout();
        view.viewport()->render(&canvas);
    }
}

void peerListWidgetHiding(benchmark::State &state)
{
    const QList<ContactSummary> contacts = people();
    QListWidget view;
    view.resize(300, 290);
    for (const ContactSummary &contact : contacts) {
        view.addItem(contact.name);
    }
    view.show();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    qsizetype next = 0;
    for (auto _ : state) {
        const QString &query = keystrokes.at(next++ % keystrokes.size());
        for (int row = 0; row < view.count(); ++row) {
            view.item(row)->setHidden(!query.isEmpty()
                                      && !view.item(row)->text().contains(query, Qt::CaseInsensitive));
        }
        view.doItemsLayout();
        view.viewport()->render(&canvas);
    }
}

// A Maildir of 50,000 small messages, a tenth of them unread, made once.
QString bigMaildir()
{
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        for (const char *part : { "/new", "/cur", "/tmp" }) {
            QDir().mkpath(folder.path() + QLatin1String(part));
        }
        for (int i = 0; i < 50'000; ++i) {
            const bool fresh = i % 10 == 0;
            QFile file(u"%1/%2/%3.M%4P1.bench%5"_s.arg(folder.path(), fresh ? u"new"_s : u"cur"_s)
                           .arg(1'600'000'000 + i)
                           .arg(i)
                           .arg(fresh ? QString() : u":2,S"_s));
            file.open(QIODevice::WriteOnly);
            file.write(u"From: =?UTF-8?Q?J=C3=B6rg?= <j%1@example.com>\r\nSubject: Report number %1\r\n"
                       u"Message-ID: <%1@example.com>\r\n\r\nHello.\r\n"_s.arg(i)
                           .toUtf8());
        }
        made = true;
    }
    return folder.path();
}

void maildirRead50000(benchmark::State &state)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MAILDIR"), bigMaildir());
    DesktopMailbox mailbox(environment);
    MailboxRead read;
    for (auto _ : state) {
        read = mailbox.read(std::stop_source().get_token());
        benchmark::DoNotOptimize(read);
    }
    state.counters["unread"] = read.unread;
    state.counters["listed"] = double(read.messages.size());
}

void peerQDirListing(benchmark::State &state)
{
    const QString root = bigMaildir();
    qsizetype entries = 0;
    for (auto _ : state) {
        entries = QDir(root + u"/new"_s).entryList(QDir::Files).size()
            + QDir(root + u"/cur"_s).entryList(QDir::Files).size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

// The main thread's share of starting a read: connectMail() returning (the read itself runs on
// the worker and is not timed here).
void mainThreadShareOfARead(benchmark::State &state)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MAILDIR"), bigMaildir());
    DesktopMailbox mailbox(environment);
    NativeProductivity reader(Clock::system(), nullptr, &mailbox, nullptr);
    for (auto _ : state) {
        reader.connectMail();
        state.PauseTiming();
        while (!reader.loading().isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        state.ResumeTiming();
    }
    state.counters["unread"] = reader.unread().value_or(-1);
}

} // namespace

BENCHMARK(contactSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(peerListWidgetHiding)->Unit(benchmark::kMillisecond);
BENCHMARK(maildirRead50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peerQDirListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mainThreadShareOfARead)->Unit(benchmark::kMicrosecond);
