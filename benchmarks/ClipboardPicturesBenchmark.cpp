// The memory the clipboard panel takes to show five 7000 x 7000 pictures of the history: the
// process's peak resident memory from just before the panel opens until every thumbnail has been
// decoded, above what it held before. `palette` pictures are stored with a palette (eight bits a
// pixel), `rgb` ones as plain RGB. The peer, in the same run: the same five files decoded by Qt's
// reader at full size and then scaled, two at a time as the panel's pool runs them.
// Goal: a peak under 150 MB (the whole process).
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/clipboard_pictures_benchmark

#include "services/clipboard/ClipboardStore.h"
#include "support/MemoryPasteboard.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ClipboardPanel.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/PanelWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <png.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int side = 7000;
constexpr int pictures = 5;

// A figure of /proc/self/status, in MiB.
double statusMiB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').constFirst().toDouble() / 1024;
        }
    }
    return 0;
}

// Starts the peak resident memory again from what the process holds now.
void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// A 7000 x 7000 PNG of bands in the colours of `seed`, written a row at a time so the benchmark
// itself never holds the picture.
QByteArray bandedPng(int seed, bool palette)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(writer))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, side, side, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = { png_byte(40 * seed + 50 * i), png_byte(200 - 30 * i), png_byte(60 + 40 * seed) };
    }
    if (palette) {
        png_set_PLTE(png, info, colours, 4);
    }
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(side) * (palette ? 1 : 3));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int band = (x / 500 + y / 700) % 4;
            if (palette) {
                row[std::size_t(x)] = png_byte(band);
            } else {
                row[std::size_t(x) * 3] = colours[band].red;
                row[std::size_t(x) * 3 + 1] = colours[band].green;
                row[std::size_t(x) * 3 + 2] = colours[band].blue;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A store with the clipboard history on and five large pictures in it.
struct History
{
    TestStore t;
    MemoryPasteboard pasteboard;
    RecordingOpener opener;
    AppStore *store = nullptr;
    QStringList files;

    explicit History(bool palette)
    {
        t.environment.pasteboard = &pasteboard;
        t.environment.opener = &opener;
        store = &t.create();
        DockConfiguration configuration = store->config();
        configuration.clipboardEnabled = true;
        store->setConfig(configuration);
        store->add(u"clipboard"_s);
        for (int i = 0; i < pictures; ++i) {
            const std::optional<ClipboardEntry> entry = store->clipboard().record(
                { ClipboardEntry::Kind::image, QString(), bandedPng(i, palette) });
            if (entry) {
                files.append(store->clipboard().imageURL(*entry).value_or(QString()));
            }
        }
    }
};

void openPanel(benchmark::State &state)
{
    const bool palette = state.range(0) == 0;
    state.SetLabel(palette ? "palette" : "rgb");
    History history(palette);
    double peakAbove = 0;
    double peak = 0;
    double shown = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const double before = statusMiB("VmRSS:");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const DockWidget widget = history.store->widgets().constLast();
        auto panel = std::make_unique<WidgetPanel>(widget.id, *history.store, widget);
        panel->resize(int(WidgetPanel::panelWidth), 600);
        panel->show();
        // Every row drawn once asks for its thumbnail; then the pool's decodes are waited for.
        panel->grab();
        PanelWork::pool().waitForDone();
        QCoreApplication::processEvents();
        shown = double(clock.nsecsElapsed()) / 1e6;
        peak = statusMiB("VmHWM:");
        peakAbove = peak - before;
        const auto *section = qobject_cast<ClipboardPanel *>(panel->content());
        if (!section || section->list()->entries().rowCount() != pictures) {
            state.SkipWithError("The panel did not show the five pictures.");
        }
    }
    state.counters["peak_MiB"] = peak;
    state.counters["peak_above_start_MiB"] = peakAbove;
    state.counters["shown_ms"] = shown;
}
BENCHMARK(openPanel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peer: each file decoded whole by Qt's reader, past Qt's own allocation limit as the
// palette path did, and scaled to the row's 34 pixels, two at a time.
void peerFullDecode(benchmark::State &state)
{
    const bool palette = state.range(0) == 0;
    state.SetLabel(palette ? "palette" : "rgb");
    History history(palette);
    double peakAbove = 0;
    double peak = 0;
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    for (auto _ : state) {
        const double before = statusMiB("VmRSS:");
        resetPeak();
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        QtConcurrent::blockingMap(&pool, history.files, [](const QString &path) {
            const QImage whole = QImageReader(path).read();
            benchmark::DoNotOptimize(whole.convertToFormat(QImage::Format_RGB32).scaled(
                34, 34, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        });
        peak = statusMiB("VmHWM:");
        peakAbove = peak - before;
    }
    QImageReader::setAllocationLimit(limit);
    state.counters["peak_MiB"] = peak;
    state.counters["peak_above_start_MiB"] = peakAbove;
}
BENCHMARK(peerFullDecode)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
