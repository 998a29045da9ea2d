// What the live browser video costs: a 1280 × 720 window whose whole area is the video, captured
// at the preview's 15 pictures a second and shown at 640 × 360, and the reading of one picture of
// the window; and the search for the video in a window whose page does not say where it plays,
// twice a second at 1/8 of the window's size. Needs an X server with a window manager, e.g. through
// tests/support/with-x.sh 1600x900 build/benchmarks/video_capture_benchmark

#include "platform/Clock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowCapture.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoViewportFinder.h"
#include "services/media/VideoViewportSearch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace std::chrono_literals;

namespace {

constexpr uint16_t benchWidth = 1280;
constexpr uint16_t benchHeight = 720;
const QString benchTitle = QStringLiteral("Benchmark Video");

// CPU seconds the whole process has used, all threads.
double processSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the span, sleeping while nothing happens.
void benchWait(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// An undecorated browser-like window of this process painted in stripes, shown on the X server.
class BenchWindow
{
public:
    explicit BenchWindow(X11Connection &x)
        : m_x(x)
    {
        xcb_connection_t *const c = x.connection();
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, x.root(), 0, 0, benchWidth, benchHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen()->root_visual, 0, nullptr);
        const QByteArray title = benchTitle.toUtf8() + " - YouTube";
        xcb_ewmh_set_wm_name(x.ewmh(), m_window, uint32_t(title.size()), title.constData());
        const char wmClass[] = "google-chrome\0Google-chrome";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_ewmh_set_wm_pid(x.ewmh(), m_window, uint32_t(::getpid()));
        const uint32_t hints[5] = { 2, 0, 0, 0, 0 };
        const xcb_atom_t motif = X11Support::atom(c, "_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, motif, motif, 32, 5, hints);
        xcb_map_window(c, m_window);
        x.flush();
    }

    ~BenchWindow()
    {
        xcb_destroy_window(m_x.connection(), m_window);
        m_x.flush();
    }

    void paint()
    {
        xcb_connection_t *const c = m_x.connection();
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, m_window, 0, nullptr);
        for (int stripe = 0; stripe < 16; ++stripe) {
            const uint32_t colour = 0x102030u * uint32_t(stripe + 1);
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
            const xcb_rectangle_t area { int16_t(stripe * 80), 0, 80, benchHeight };
            xcb_poly_fill_rectangle(c, m_window, gc, 1, &area);
        }
        xcb_free_gc(c, gc);
        m_x.flush();
    }

    // A video playing in the middle of the page: its area takes the next colour.
    void paintVideo(int frame)
    {
        xcb_connection_t *const c = m_x.connection();
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, m_window, 0, nullptr);
        const uint32_t colour = 0x3050a0u + 0x201008u * uint32_t(frame % 7);
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(c, m_window, gc, 1, &benchVideoArea);
        xcb_free_gc(c, gc);
        m_x.flush();
    }

    static constexpr xcb_rectangle_t benchVideoArea { 160, 90, 960, 540 };

private:
    X11Connection &m_x;
    xcb_window_t m_window = 0;
};

std::optional<CapturedWindow> shownBenchWindow(X11WindowCapture &capture)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const CapturedWindow &window : capture.windows()) {
            if (window.pid == qint32(::getpid()) && window.onScreen
                && window.frame.size() == QSize(benchWidth, benchHeight)) {
                return window;
            }
        }
        benchWait(50ms);
    }
    return std::nullopt;
}

// The bench window shown and painted on the X server, with the capture that reads it.
struct BenchScene
{
    X11Connection x;
    X11WindowCapture capture { x };
    std::optional<BenchWindow> window;
    std::optional<CapturedWindow> shown;

    // Shows the window; false, with the reason given to the benchmark, when it cannot.
    bool ready(benchmark::State &state)
    {
        if (!x.isConnected() || !x.ewmh()) {
            state.SkipWithError("no X server with a window manager");
            return false;
        }
        window.emplace(x);
        shown = shownBenchWindow(capture);
        if (!shown) {
            state.SkipWithError("the window manager did not show the window");
            return false;
        }
        window->paint();
        return true;
    }
};

void captureAt15PerSecond(benchmark::State &state)
{
    BenchScene scene;
    if (!scene.ready(state)) {
        return;
    }
    X11WindowCapture &capture = scene.capture;
    const std::optional<CapturedWindow> &shown = scene.shown;

    PlaybackSnapshot reading = PlaybackSnapshot::idle(QDateTime::currentDateTimeUtc());
    reading.title = benchTitle;
    reading.videoViewport = VideoViewport { 0,
                                            0,
                                            benchWidth,
                                            benchHeight,
                                            benchWidth,
                                            benchHeight,
                                            benchWidth,
                                            benchHeight,
                                            double(shown->frame.x()),
                                            double(shown->frame.y()) };
    BrowserVideoPreview preview(Clock::system(), &capture);
    preview.enable();
    preview.addViewer();

    int pictures = 0;
    QObject::connect(&preview, &BrowserVideoPreview::changed, &preview, [&] {
        if (!preview.image().isNull()) {
            ++pictures;
        }
    });
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        preview.refresh(reading, MediaSource::chrome);
        benchWait(1s);
        pictures = 0;
        const double cpuBefore = processSeconds();
        QElapsedTimer timer;
        timer.start();
        // The lease is renewed as the media service would, every 2 s.
        for (int second = 0; second < 10; second += 2) {
            preview.refresh(reading, MediaSource::chrome);
            benchWait(2s);
        }
        wall = double(timer.nsecsElapsed()) / 1e9;
        cpu = processSeconds() - cpuBefore;
    }
    if (!preview.error().isEmpty() || pictures == 0) {
        state.SkipWithError(qPrintable(QStringLiteral("no pictures: ") + preview.error()));
        return;
    }
    state.counters["pictures_per_second"] = pictures / wall;
    state.counters["cpu_percent_of_one_core"] = 100 * cpu / wall;
    state.counters["cpu_ms_per_picture"] = 1000 * cpu / pictures;
}

void readOnePicture(benchmark::State &state)
{
    BenchScene scene;
    if (!scene.ready(state)) {
        return;
    }
    X11WindowCapture &capture = scene.capture;
    const std::optional<CapturedWindow> &shown = scene.shown;
    const std::unique_ptr<WindowGrabber> grabber = capture.grabber(shown->id);
    for (auto _ : state) {
        // What one beat of the capture does: check the window, read it at the size shown, check
        // it again.
        benchmark::DoNotOptimize(grabber->describe());
        const QImage picture = grabber->grab(QRect(0, 0, benchWidth, benchHeight), QSize(640, 360));
        benchmark::DoNotOptimize(grabber->describe());
        benchmark::DoNotOptimize(picture.constBits());
    }
}

// The search alone, as it runs until the video is found and then beside the capture: a window
// read at 160 × 90 twice a second and the pictures compared.
void searchForTheVideo(benchmark::State &state)
{
    BenchScene scene;
    if (!scene.ready(state)) {
        return;
    }
    X11WindowCapture &capture = scene.capture;
    BenchWindow &window = *scene.window;
    const std::optional<CapturedWindow> &shown = scene.shown;
    int frame = 0;
    QTimer playing;
    QObject::connect(&playing, &QTimer::timeout, &playing, [&] { window.paintVideo(++frame); });
    playing.start(100ms);

    std::atomic<int> found { 0 };
    VideoViewportSearch search(
        *shown, capture, [&](const VideoViewport &) { found.fetch_add(1); }, [](const QString &) {});
    search.setTicking(true);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        QElapsedTimer timer;
        timer.start();
        benchWait(10s);
        wall = double(timer.nsecsElapsed()) / 1e9;
        cpu = processSeconds() - cpuBefore;
    }
    if (found.load() == 0) {
        state.SkipWithError("the video was not found");
        return;
    }
    state.counters["pictures_per_second"] = double(search.wakeUps()) / wall;
    state.counters["cpu_percent_of_one_core"] = 100 * cpu / wall;
}

// One look of the search: the window checked, read at 1/8 of its size and compared.
void lookOnce(benchmark::State &state)
{
    BenchScene scene;
    if (!scene.ready(state)) {
        return;
    }
    X11WindowCapture &capture = scene.capture;
    BenchWindow &window = *scene.window;
    const std::optional<CapturedWindow> &shown = scene.shown;
    const std::unique_ptr<WindowGrabber> grabber = capture.grabber(shown->id);
    VideoViewportFinder finder;
    const QSize small = VideoViewportSearch::pictureSize(shown->frame.size());
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.paintVideo(++frame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(grabber->describe());
        benchmark::DoNotOptimize(finder.add(grabber->grab(QRect(QPoint(), shown->frame.size()), small)));
    }
}

} // namespace

BENCHMARK(captureAt15PerSecond)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(readOnePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(searchForTheVideo)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(lookOnce)->Unit(benchmark::kMillisecond);
