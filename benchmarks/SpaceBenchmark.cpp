// Times the Spaces: reading and checking the largest Space file the import opens, and applying a
// Space of 150 widgets.
//   readMaximalFile: SpaceImport::read of a 24 MiB file (the limit) carrying eight photographs of
//     4000 x 3000 pixels, each re-encoded to at most 1024 pixels, side by side (goals: at most 2 s
//     and at most 300 MB more memory at its peak, counter "peakMB"); its CPU time is that of every
//     thread
//   readWithWindowOpen: the same file read through the Spaces window's model, as a drop reads it;
//     counter "slowestMainMs" is the longest a 4 ms timer on the main thread came late meanwhile
//     (goal: never over 16 ms), and "mainCpuMs" the main thread's own CPU time; peer:
//     idleWindowOpen, the same loop for 3 s with nothing read, whose lateness is the wait for a
//     core on a loaded machine
//   applySpace150: AppStore::applySpace of a Space of 150 widgets with two pictures (goal: at
//     most 100 ms); peer: assignConfiguration, the store taking a configuration of the same size
// Run: build/benchmarks/space_benchmark

#include "ScratchStore.h"
#include "model/spaces/SpacePreview.h"
#include "platform/FilePicker.h"
#include "platform/files/DesktopEntry.h"
#include "services/spaces/SpaceImport.h"
#include "services/spaces/SpaceImportModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// A photograph-like JPEG of noise, which compresses poorly, of about `bytes` bytes.
QByteArray photograph(quint32 seed, qint64 bytes)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = random.generate() | 0xff000000;
        }
    }
    QByteArray jpeg;
    for (int quality = 60; quality >= 5; quality -= 5) {
        jpeg.clear();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        if (jpeg.size() <= bytes) {
            break;
        }
    }
    return jpeg;
}

// The largest Space the import opens: eight photographs filling the 24 MiB limit.
const QByteArray &maximalFile()
{
    static const QByteArray file = [] {
        const qint64 perPicture = (SpaceImport::maximumFileBytes - 4096) / 8 * 3 / 4;
        QJsonArray images;
        for (int i = 0; i < 8; ++i) {
            images.append(
                QJsonObject { { QStringLiteral("id"), QString::number(i) },
                              { QStringLiteral("data"),
                                QString::fromLatin1(photograph(quint32(i), perPicture).toBase64()) } });
        }
        QJsonArray widgets;
        for (int i = 0; i < 150; ++i) {
            widgets.append(QJsonObject { { QStringLiteral("kind"), QStringLiteral("digitalClock") },
                                         { QStringLiteral("title"), QString() },
                                         { QStringLiteral("options"), QJsonObject() } });
        }
        const QJsonObject space { { QStringLiteral("format"), 1 },
                                  { QStringLiteral("name"), QStringLiteral("Largest") },
                                  { QStringLiteral("appearance"), SpaceAppearance().toJson() },
                                  { QStringLiteral("widgets"), widgets },
                                  { QStringLiteral("images"), images } };
        QByteArray bytes = QJsonDocument(space).toJson(QJsonDocument::Compact);
        bytes.append(QByteArray(SpaceImport::maximumFileBytes - bytes.size(), ' '));
        return bytes;
    }();
    return file;
}

// One line of /proc/self/status in megabytes.
double statusMegabytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return 0;
}

// Starts the process's peak memory afresh at what it holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

void readMaximalFile(benchmark::State &state)
{
    const QByteArray &file = maximalFile();
    const QStringList folders = DesktopEntry::applicationFolders();
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        const SpacePreview preview = SpaceImport::read(file, folders);
        peak = std::max(peak, statusMegabytes("VmHWM:") - before);
        benchmark::DoNotOptimize(preview.images.size());
        if (preview.images.size() != 8) {
            state.SkipWithError("a picture was left out");
        }
    }
    state.counters["peakMB"] = peak;
    state.counters["fileMB"] = double(file.size()) / 1e6;
}

class NoFilePicker : public FilePicker
{
public:
    void pick(const Request &, std::function<void(const QStringList &)>) override { }
};

// The main thread's own CPU time so far, in milliseconds.
double mainThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop until `done`, with a precise timer every 4 ms: the longest a run of it came
// late is how long the main thread was kept from it, by its own work or by waiting for a core.
template<typename Done>
double slowestGap(const Done &done)
{
    constexpr int interval = 4;
    double slowest = 0;
    QElapsedTimer gap;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(interval);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        slowest = std::max(slowest, double(gap.nsecsElapsed()) / 1e6 - interval);
        gap.restart();
    });
    gap.start();
    beat.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return slowest;
}

void readWithWindowOpen(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Largest.halvornspace"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(maximalFile()) != maximalFile().size()) {
        state.SkipWithError("could not write the file");
        return;
    }
    file.close();
    NoFilePicker files;
    SpaceImportModel model(files, [](const SpacePreview &) { return QUuid(); });
    double slowest = 0;
    double mainCpu = 0;
    for (auto _ : state) {
        const double cpuBefore = mainThreadCpuMs();
        model.read(path);
        slowest = std::max(slowest, slowestGap([&model] { return !model.isReading(); }));
        mainCpu += mainThreadCpuMs() - cpuBefore;
        if (!model.preview()) {
            state.SkipWithError("the Space was not read");
        }
    }
    state.counters["slowestMainMs"] = slowest;
    state.counters["mainCpuMs"] = mainCpu / double(state.iterations());
}

// The peer of readWithWindowOpen: the same loop for as long, with nothing read meanwhile.
void idleWindowOpen(benchmark::State &state)
{
    double slowest = 0;
    double mainCpu = 0;
    for (auto _ : state) {
        const double cpuBefore = mainThreadCpuMs();
        QElapsedTimer elapsed;
        elapsed.start();
        slowest = std::max(slowest, slowestGap([&elapsed] { return elapsed.elapsed() > 3000; }));
        mainCpu += mainThreadCpuMs() - cpuBefore;
    }
    state.counters["slowestMainMs"] = slowest;
    state.counters["mainCpuMs"] = mainCpu / double(state.iterations());
}

SpacePreview preview150()
{
    SpacePreview preview;
    preview.space.name = QStringLiteral("Large");
    for (int i = 0; i < 150; ++i) {
        preview.space.widgets.append(SpaceWidget { QStringLiteral("appLauncher"),
                                                   QString(),
                                                   {},
                                                   QStringLiteral("org.example.App%1").arg(i % 10),
                                                   QStringLiteral("icon") });
    }
    QImage icon(512, 512, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    preview.images.insert(QStringLiteral("icon"), png);
    icon.fill(Qt::darkMagenta);
    png.clear();
    buffer.seek(0);
    icon.save(&buffer, "PNG");
    preview.images.insert(QStringLiteral("background"), png);
    preview.space.appearance.backgroundImage = QStringLiteral("background");
    return preview;
}

void applySpace150(benchmark::State &state)
{
    const SpacePreview preview = preview150();
    for (auto _ : state) {
        state.PauseTiming();
        ScratchStore scratch;
        state.ResumeTiming();
        benchmark::DoNotOptimize(scratch.store->applySpace(preview));
        state.PauseTiming();
        scratch.store.reset();
        state.ResumeTiming();
    }
}

void assignConfiguration(benchmark::State &state)
{
    ScratchStore scratch;
    scratch.store->applySpace(preview150());
    DockConfiguration configuration = scratch.store->config();
    int step = 0;
    for (auto _ : state) {
        configuration.scale = 1.0 + (++step % 2) * 0.1;
        scratch.store->setConfig(configuration);
    }
}

} // namespace

BENCHMARK(readMaximalFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(readWithWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(idleWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(applySpace150)->Unit(benchmark::kMillisecond);
BENCHMARK(assignConfiguration)->Unit(benchmark::kMillisecond);
