// Installs a large signed update (a 150 MB .tar.xz of 250 MB of files, some compressible) from a
// loopback HTTPS server on a thread of its own, from "Install and Relaunch" to the relaunch, and
// reports the longest the main thread was kept from its event loop meanwhile ("longestStallMs",
// from a monitor that asks it every 2 ms; goal: under 100 ms), the main thread's own CPU time in
// all that while ("mainThreadCpuMs", which bounds what our own work can have held it, however
// busy the machine) and the whole installation's wall time ("installMs").
// The peer, in the same run: the same verification and unpacking done on the main thread, as the
// updater did before, where the longest stall is the work itself.
// Run: build/benchmarks/update_install_benchmark

#include "services/diagnostics/MainThreadMonitor.h"
#include "services/updates/FeedUpdater.h"
#include "services/updates/UpdateArchive.h"
#include "ThreadedLoopback.h"
#include "support/ManualClock.h"
#include "support/UpdateFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The update and its signature, made once for the run.
struct LargeUpdate
{
    SigningKey key;
    QByteArray archive;
    QByteArray signature;

    LargeUpdate()
    {
        QList<Entry> entries { { "bin/", {}, {} }, { "bin/halvorn", "#!/bin/sh\n", {}, 0755 }, { "lib/", {}, {} },
                               { "share/", {}, {} } };
        QRandomGenerator generator(11);
        // Libraries that hardly compress, and text that does.
        for (int index = 0; index < 18; ++index) {
            QByteArray bytes(8 * megabyte, Qt::Uninitialized);
            generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            entries.append({ "lib/libpart" + QByteArray::number(index) + ".so", bytes, {}, 0755 });
        }
        QByteArray text;
        while (text.size() < 100 * megabyte) {
            text += "share/halvorn/" + QByteArray::number(generator.generate() % 100000) + " a line of text\n";
        }
        entries.append({ "share/halvorn.txt", text, {} });
        archive = tarXz(entries, 0);
        signature = key.sign(archive);
    }

    static const LargeUpdate &shared()
    {
        static const LargeUpdate update;
        return update;
    }
};

// A fixture installation beside which the update is unpacked.
struct Installation
{
    QTemporaryDir home;
    QString bundle = home.filePath(u"apps/Halvorn"_s);

    Installation()
    {
        QDir().mkpath(bundle + u"/bin"_s);
        QFile program(bundle + u"/bin/halvorn"_s);
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\n");
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// Sleeps in the event loop between events, as the dock does.
void processEventsUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void installUpdate(benchmark::State &state)
{
    const LargeUpdate &update = LargeUpdate::shared();
    double longestStall = 0;
    double installTotal = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Installation installation;
        const QByteArray feedPath = "/updates/appcast.xml";
        QByteArray feed;
        QByteArray feedSignature;
        ThreadedLoopback server([&](HttpsTestServer &, QSslSocket &socket, const HttpsTestServer::Request &request) {
            if (request.path == feedPath) {
                socket.write(HttpsTestServer::answer(200, feed));
            } else if (request.path == feedPath + ".sig") {
                socket.write(HttpsTestServer::answer(200, feedSignature));
            } else {
                socket.write(HttpsTestServer::answer(200, update.archive));
            }
        });
        feed = "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:h=\""
            + QByteArray(UpdateFeed::xmlNamespace.data(), UpdateFeed::xmlNamespace.size())
            + "\"><channel><item><h:version>9</h:version><enclosure url=\""
            + server.server->url(u"/Halvorn-9.tar.xz"_s).toEncoded() + "\" length=\""
            + QByteArray::number(update.archive.size()) + "\" h:edSignature=\"" + update.signature.toBase64()
            + "\"/></item></channel></rss>";
        feedSignature = update.key.sign(feed).toBase64();

        Delegate delegate;
        delegate.feed = server.server->url(QString::fromLatin1(feedPath));
        delegate.key = update.key.publicKey();
        ManualClock clock;
        QNetworkAccessManager network;
        bool relaunched = false;
        FeedUpdater::Setup setup;
        setup.settingsFile = installation.home.filePath(u"updates.json"_s);
        setup.bundle = installation.bundle;
        setup.clock = &clock;
        setup.network = &network;
        setup.relaunch = [&relaunched] { relaunched = true; };
        FeedUpdater updater(std::move(setup));
        updater.setDelegate(&delegate);
        updater.start();
        bool found = false;
        QObject::connect(&updater, &FeedUpdater::updateFound, [&found] { found = true; });
        QString failure;
        QObject::connect(&updater, &FeedUpdater::failed, [&failure](const QString &sentence) { failure = sentence; });
        updater.checkForUpdates();
        processEventsUntil([&] { return found || !failure.isEmpty(); });
        state.ResumeTiming();

        MainThreadMonitor monitor(0.002);
        monitor.start();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        updater.installUpdate();
        processEventsUntil([&] { return relaunched || !failure.isEmpty(); });
        const double installMs = double(wall.nsecsElapsed()) / 1e6;
        cpuTotal += threadCpuMs() - cpuBefore;
        monitor.stop();

        state.PauseTiming();
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        longestStall = std::max(longestStall, monitor.report().value(u"maxStallMs"_s));
        installTotal += installMs;
        state.ResumeTiming();
    }
    state.counters["longestStallMs"] = longestStall;
    state.counters["mainThreadCpuMs"] = cpuTotal / double(state.iterations());
    state.counters["installMs"] = installTotal / double(state.iterations());
    state.counters["archiveMB"] = double(update.archive.size()) / double(megabyte);
}

// The peer: the signature and the unpacking on the main thread.
void installUpdateOnTheMainThread(benchmark::State &state)
{
    const LargeUpdate &update = LargeUpdate::shared();
    const UpdateArchive *unpacker = UpdateArchive::load();
    if (!unpacker) {
        state.SkipWithError("the archive module did not load");
        return;
    }
    double longestStall = 0;
    double installTotal = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Installation installation;
        const QString archivePath = installation.home.filePath(u"update.tar.xz"_s);
        QFile archive(archivePath);
        archive.open(QIODevice::WriteOnly);
        archive.write(update.archive);
        archive.close();
        const QString unpacked = installation.home.filePath(u"new"_s);
        QDir().mkpath(unpacked);
        state.ResumeTiming();

        MainThreadMonitor monitor(0.002);
        monitor.start();
        QCoreApplication::processEvents();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        archive.open(QIODevice::ReadOnly);
        const uchar *bytes = archive.map(0, archive.size());
        const bool genuine = UpdateFeed::verify(QByteArrayView(reinterpret_cast<const char *>(bytes), archive.size()),
                                                update.signature, update.key.publicKey());
        const std::atomic<bool> stop { false };
        const std::optional<QString> refused = unpacker->unpack(archivePath, unpacked, {}, stop);
        const double installMs = double(wall.nsecsElapsed()) / 1e6;
        cpuTotal += threadCpuMs() - cpuBefore;
        QCoreApplication::processEvents();
        monitor.stop();

        state.PauseTiming();
        if (!genuine || refused) {
            state.SkipWithError("the update was refused");
            break;
        }
        longestStall = std::max(longestStall, monitor.report().value(u"maxStallMs"_s));
        installTotal += installMs;
        state.ResumeTiming();
    }
    state.counters["longestStallMs"] = longestStall;
    state.counters["mainThreadCpuMs"] = cpuTotal / double(state.iterations());
    state.counters["installMs"] = installTotal / double(state.iterations());
}

} // namespace

BENCHMARK(installUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(installUpdateOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(3);
