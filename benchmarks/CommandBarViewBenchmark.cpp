// Times the command bar's keystroke as the user sees it: the query set on the model, every
// source gathered and ranked, and the bar (field, list and rows) repainted into an image, for the
// 18 queries of the latency mode over 2,000 applications and 500 copies made to the clipboard
// history. Goal: a 99th percentile of at most 8 ms on an 8-core machine (the bar's budget is one
// frame, 16 ms).
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/command_bar_view_benchmark

#include "model/catalog/Catalog.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/commandbar/CommandBarLatency.h"
#include "services/commandbar/CommandBarModel.h"
#include "services/commandbar/CommandBarOperations.h"
#include "support/ManualClock.h"
#include "support/MemoryPasteboard.h"
#include "support/RecordingOpener.h"
#include "ui/commandbar/CommandBarView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int appCount = 2000;
constexpr int clipboardCount = 500;

class BenchmarkOperations : public CommandBarOperations
{
public:
    explicit BenchmarkOperations(const QString &folder)
        : m_folder(folder)
        , m_history(folder)
    {
    }

    QList<CommandSources::App> apps() const override { return installed; }
    bool clipboardEnabled() const override { return true; }
    ClipboardStore &clipboard() const override { return m_history; }
    void addWidget(const QString &) override { }
    QString dataFolder() const override { return m_folder; }
    bool openAddress(const QUrl &) override { return true; }

    QList<CommandSources::App> installed;

private:
    QString m_folder;
    mutable ClipboardStore m_history;
};

struct Bar
{
    Bar()
        : operations(folder.path())
        , model(operations, opener, pasteboard, clock, folder.path())
        , view(model, clock)
    {
        for (int i = 0; i < appCount; ++i) {
            operations.installed.append(
                { u"/usr/share/applications/org.example.app%1.desktop"_s.arg(i),
                  u"%1 %2"_s.arg(CommandBarLatency::queries().at(i % 18).left(3).toUpper(),
                                 u"App %1"_s.arg(i)) });
        }
        for (const ClipboardEntry &entry : CommandBarLatency::clipboardEntries(clipboardCount, clock.now())) {
            operations.clipboard().record({ entry.kind, entry.value, std::nullopt });
        }
        model.opened();
        view.resize(view.sizeHint());
    }

    // One keystroke: the query changes, then the bar is drawn as the screen would show it.
    void keystroke(const QString &query)
    {
        model.setQuery(query);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    QTemporaryDir folder;
    ManualClock clock;
    RecordingOpener opener;
    MemoryPasteboard pasteboard;
    BenchmarkOperations operations;
    CommandBarModel model;
    CommandBarView view;
};

// Kept to the end of the process: its widgets may not outlive the application object.
Bar &bar()
{
    static Bar *shared = new Bar;
    return *shared;
}

// Each query typed afresh, 20 times: the percentiles of all keystrokes. The peer is the same
// keystroke without the repaint.
void keystrokeToRepaint(benchmark::State &state)
{
    Bar &b = bar();
    const bool repaint = state.range(0) != 0;
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (int round = 0; round < 20; ++round) {
            for (const QString &query : CommandBarLatency::queries()) {
                b.model.setQuery(QString());
                QElapsedTimer timer;
                timer.start();
                if (repaint) {
                    b.keystroke(query);
                } else {
                    b.model.setQuery(query);
                }
                samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
    std::sort(samples.begin(), samples.end());
    state.SetLabel(repaint ? "query and repaint" : "peer: query alone");
    state.counters["p50_ms"] = CommandBarLatency::percentile(samples, 0.5);
    state.counters["p99_ms"] = CommandBarLatency::percentile(samples, 0.99);
    state.counters["max_ms"] = samples.back();
}
BENCHMARK(keystrokeToRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
