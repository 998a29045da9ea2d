/*
 * Draws views of system readings, processes and temperatures without a real screen, and compares
 * what they paint, say and signal with expected texts, colours and distances. A test feeds
 * readings into a metrics holder, a process monitor or a sensor over a temporary folder, and hands
 * that to a tile or panel. The view is then painted into a recorder, which keeps texts, rectangles
 * and fonts, or into an image whose pixels are scanned. Manual clocks and made-up tables keep the
 * figures exact. Where a source publishes through the event loop, a test waits for its signal
 * before it looks at the view.
 */
#include "model/catalog/Catalog.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "support/Contrast.h"
#include "support/FakeMachineLoad.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/PaintRecorder.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/system/MetricTile.h"
#include "ui/system/ProcessUsagePanel.h"
#include "ui/system/ProcessUsageView.h"
#include "ui/system/SystemMetricDetails.h"
#include "ui/system/TemperaturePanel.h"
#include "ui/system/TemperatureTile.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The accent handed to the metric tiles. It has to differ from orange, or a memory gauge that
// wrongly used the accent would still pass.
const ThemeColor cyan = ThemeColor::hue(ThemeColor::Hue::cyan);
// A tile of 160 by 64 points less a margin of 8 on each side: 144 by 48.
const QSizeF wideTile(160 - 16, 64 - 16);

// What a view drew into a frame of the size: its texts, and its symbols' colours.
struct Drawn
{
    // In the order of drawing, which the tests rely on: a figure comes before its label, and a
    // process's value before its name.
    QStringList texts;
    QList<QColor> symbols;
};

// Runs the view's own paint code against a recorder instead of pixels, so that a test can compare
// whole texts and exact colours.
Drawn draw(const TileView &view, const QSizeF &size, ColorScheme scheme = ColorScheme::dark)
{
    PaintRecorder recorder(size.toSize());
    {
        // The painter lives in a block of its own so that it has finished with the recorder before
        // the marks are read.
        QPainter painter(&recorder);
        view.paint(painter, QRectF(QPointF(0, 0), size), scheme);
    }
    Drawn drawn { recorder.texts(), {} };
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        if (mark.kind == PaintRecorder::Mark::Kind::symbol) {
            drawn.symbols.append(mark.color);
        }
    }
    return drawn;
}

// The same colour, but for the rounding of a symbol drawn with smooth edges.
bool near(const QColor &drawn, const QColor &expected)
{
    // Each channel may be off by 2 and no more, so 200 against 202 passes and 200 against 203
    // fails. Alpha is not compared.
    return std::abs(drawn.red() - expected.red()) <= 2 && std::abs(drawn.green() - expected.green()) <= 2
        && std::abs(drawn.blue() - expected.blue()) <= 2;
}

// A metrics holder with a reading set from outside, as the previews set theirs.
struct Readings
{
    // Declared before the metrics, which are built with it: members are initialised in the order
    // they are declared and destroyed in reverse.
    ManualClock clock;
    SystemMetrics metrics { clock, std::make_unique<FakeMachineLoad>() };

    // With no arguments the holder starts from an empty snapshot and empty histories, which serves
    // the tests that publish their readings later.
    explicit Readings(const MetricsSnapshot &snapshot = {}, const QList<double> &cpu = {},
                      const QList<double> &ram = {})
    {
        metrics.setSnapshot(snapshot);
        metrics.setCpuHistory(cpu);
        metrics.setRamHistory(ram);
    }
    // Builds a new tile for each call and paints it once, at a size that follows from the kind's
    // name: "cpuChart" and "networkUpload" get 144 by 48, "cpu" and "battery" 60 by 48.
    Drawn tile(const QString &kind, const QString &title = {}, ColorScheme scheme = ColorScheme::dark)
    {
        const MetricTile view(DockWidget { QUuid::createUuid(), kind, title, {} }, cyan, metrics);
        return draw(view,
                    kind.contains(u"Chart"_s) || kind.startsWith(u"network"_s) ? wideTile : QSizeF(60, 48),
                    scheme);
    }
};

// A process monitor whose table the test sets; samples 4 s apart.
struct Processes
{
    // Comes before the monitor for the same reason as in Readings: the monitor is constructed with
    // it.
    ManualClock clock;
    QList<ProcessReading> table;
    // Counts how often the monitor reads the table. The reader holds its own share of the counter,
    // so the count stays valid for as long as the reader does.
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    // The reader captures this object's address to reach the table, so a Processes must stay where
    // it was made and not be copied or moved.
    ProcessMonitor monitor { clock, [this, reads = reads] {
                                ++*reads;
                                return table;
                            } };

    // Publishes one table and returns once the monitor has announced it. CPU shares come from the
    // difference between two samples, so a test needs two calls to see a percentage: 2 s of CPU
    // time gained over the 4 s between them reads 50.0%.
    void sample(QList<ProcessReading> readings)
    {
        table = std::move(readings);
        // The clock moves before the refresh, so that the new sample is stamped 4 s after the one
        // before it.
        clock.advance(4s);
        QSignalSpy changed(&monitor, &ProcessMonitor::changed);
        monitor.refresh();
        // Waiting runs the event loop until the signal arrives, for 5 s at most, so the table is
        // not replaced before this sample has been published.
        QVERIFY(changed.wait(5000));
    }
};

ProcessReading process(qint32 pid, const QString &name, quint64 cpuSeconds, quint64 memory = 0)
{
    // CPU time is passed in whole seconds and stored in nanoseconds, so 2 becomes 2'000'000'000.
    return ProcessReading { pid, 1, name, cpuSeconds * 1'000'000'000, memory };
}

} // namespace

// The views of the system readings drawn offscreen: the metric tiles of every kind, the metric
// panel, the process list in both forms, and the temperature tile and panel.
class SystemReadingsViewsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_applications;

private Q_SLOTS:
    // Qt Test runs this before the other tests, so the environment is in place before a store is
    // created.
    void initTestCase()
    {
        // A system monitor installed in the user's application folder only.
        qputenv("XDG_DATA_HOME", m_applications.path().toLocal8Bit());
        // The folder named here is not created. An empty or unset value would mean the standard
        // system folders, and a system monitor installed on the machine running the tests could
        // then be found instead.
        qputenv("XDG_DATA_DIRS", m_applications.filePath(u"none"_s).toLocal8Bit());
        QVERIFY(
            writeFile(m_applications.filePath(u"applications/org.kde.plasma-systemmonitor.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=System Monitor\nExec=plasma-systemmonitor\n"));
    }

    void metricKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<MetricTile::Layout>("layout");
        QTest::addColumn<std::optional<double>>("value");

        MetricsSnapshot snapshot;
        using L = MetricTile::Layout;
        QTest::newRow("cpu") << u"cpu"_s << L::gauge << std::optional(12.0);
        QTest::newRow("ram") << u"ram"_s << L::gauge << std::optional(34.0);
        QTest::newRow("storage") << u"storage"_s << L::gauge << std::optional(56.0);
        QTest::newRow("battery") << u"battery"_s << L::gauge << std::optional(78.0);
        QTest::newRow("cpuChart") << u"cpuChart"_s << L::chart << std::optional(12.0);
        QTest::newRow("ramChart") << u"ramChart"_s << L::chart << std::optional(34.0);
        // No value of its own, although its tile prints the CPU share, as
        // chartsShowTheirLabelAndFigure expects.
        QTest::newRow("systemChart") << u"systemChart"_s << L::chart << std::optional<double>();
        QTest::newRow("network") << u"network"_s << L::network << std::optional<double>();
        QTest::newRow("networkDownload") << u"networkDownload"_s << L::network << std::optional<double>();
        QTest::newRow("networkUpload") << u"networkUpload"_s << L::network << std::optional<double>();
        // This name ends in "Chart" and still belongs to the network layout, so a kind cannot be
        // sorted by that ending alone.
        QTest::newRow("networkChart has the rates")
            << u"networkChart"_s << L::network << std::optional<double>();
    }
    void metricKinds()
    {
        QFETCH(QString, kind);
        QFETCH(MetricTile::Layout, layout);
        QFETCH(std::optional<double>, value);

        // The four shares all differ, so a kind that took its value from the wrong field would
        // fail.
        MetricsSnapshot snapshot;
        snapshot.cpu = 12;
        snapshot.memory = 34;
        snapshot.disk = 56;
        snapshot.battery = 78;
        QCOMPARE(MetricTile::layout(kind), layout);
        QCOMPARE(MetricTile::value(kind, snapshot), value);
    }

    void gaugesShowTheirFigure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<double>>("battery");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("orange");

        // The gauge rounds a half up, so 42.5 reads 43. The details list rounds ties to even
        // instead, which would give 42.
        QTest::newRow("cpu in the accent") << u"cpu"_s << std::optional(87.4) << u"43"_s << false;
        QTest::newRow("memory in orange whatever the accent")
            << u"ram"_s << std::optional(87.4) << u"91"_s << true;
        QTest::newRow("storage in the accent") << u"storage"_s << std::optional(87.4) << u"75"_s << false;
        QTest::newRow("battery") << u"battery"_s << std::optional(87.4) << u"87"_s << false;
        // A missing battery is an empty optional rather than zero, and the gauge keeps its symbol
        // in the accent beside the dash.
        QTest::newRow("no battery is a dash") << u"battery"_s << std::optional<double>() << u"—"_s << false;
    }
    void gaugesShowTheirFigure()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<double>, battery);
        QFETCH(QString, figure);
        QFETCH(bool, orange);

        MetricsSnapshot snapshot;
        snapshot.cpu = 42.5;
        snapshot.memory = 91;
        snapshot.disk = 75;
        snapshot.battery = battery;
        Readings readings(snapshot);
        // A hue resolves to its own colour in each scheme, so the expected symbol colour is worked
        // out again on every pass.
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            const Drawn drawn = readings.tile(kind, {}, scheme);
            // The figure is the only text on a gauge: no percent sign and no label.
            QCOMPARE(drawn.texts, QStringList { figure });
            QCOMPARE(drawn.symbols.size(), 1);
            const ThemeColor expected = orange ? ThemeColor::hue(ThemeColor::Hue::orange) : cyan;
            QVERIFY(near(drawn.symbols.first(), expected.resolve(scheme)));
        }
    }

    void chartsShowTheirLabelAndFigure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<QStringList>("texts");

        // The smallest value that rounds up to 43; the next row takes 42.49, just below it.
        QTest::newRow("catalog name in capitals")
            << u"cpuChart"_s << QString() << 42.5 << QStringList { u"43%"_s, u"CPU CHART"_s };
        QTest::newRow("halves below round down")
            << u"cpuChart"_s << QString() << 42.49 << QStringList { u"42%"_s, u"CPU CHART"_s };
        // The label comes from the catalog rather than being written out, so renaming the entry
        // there does not break this row.
        QTest::newRow("the system chart shows the CPU")
            << u"systemChart"_s << QString() << 7.0
            << QStringList { u"7%"_s, Catalog::find(u"systemChart"_s).name.toUpper() };
        // The title is put in capitals as the catalog name is. The CPU is at 7 here and memory at
        // 30, so 30% also shows that the chart takes its own reading.
        QTest::newRow("a title wins")
            << u"ramChart"_s << u"Mem load"_s << 7.0 << QStringList { u"30%"_s, u"MEM LOAD"_s };
    }
    void chartsShowTheirLabelAndFigure()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(double, cpu);
        QFETCH(QStringList, texts);

        MetricsSnapshot snapshot;
        snapshot.cpu = cpu;
        snapshot.memory = 30;
        // The histories end in 2 and 4, far from the expected figures, so the text must come from
        // the snapshot and not from the last point of the curve.
        Readings readings(snapshot, { 1, 2 }, { 3, 4 });
        QCOMPARE(readings.tile(kind, title).texts, texts);
    }

    void networkLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("texts");

        // A rate of 1536.7 bytes/s is just over 1.5 KiB/s and is shown without decimals, as 2.
        const QString down = u"↓ 2 KiB/s"_s;
        QTest::newRow("network") << u"network"_s << QStringList { u"NETWORK"_s, down, u"↑ 0 bytes/s"_s };
        QTest::newRow("download only") << u"networkDownload"_s << QStringList { u"NETWORK"_s, down };
        // The upload kind is not the mirror of the download kind: it shows both lines, where
        // networkDownload leaves the upload out.
        QTest::newRow("upload") << u"networkUpload"_s << QStringList { u"NETWORK"_s, down, u"↑ 0 bytes/s"_s };
        QTest::newRow("chart") << u"networkChart"_s << QStringList { u"NETWORK"_s, down, u"↑ 0 bytes/s"_s };
    }
    void networkLines()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);

        MetricsSnapshot snapshot;
        snapshot.download = 1536.7;
        // A negative rate has to read as 0 bytes/s, without a minus sign.
        snapshot.upload = -3;
        Readings readings(snapshot);
        const Drawn drawn = readings.tile(kind);
        QCOMPARE(drawn.texts, texts);
        // The header's symbol in the accent.
        QCOMPARE(drawn.symbols.size(), 1);
        QVERIFY(near(drawn.symbols.first(), cyan.resolve(ColorScheme::dark)));
    }

    // A reading that moves nothing the tile shows costs the dock no redraw.
    void tileDrawsAgainOnlyWhenItsFaceChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<MetricsSnapshot>("next");
        QTest::addColumn<bool>("draws");

        MetricsSnapshot start;
        start.cpu = 42.2;
        start.download = 1000;
        // Moves three things at once: the CPU share by 0.01, the download from 1000 to 1000.4,
        // which is the same in whole bytes, and memory by a lot. The CPU gauge must answer to the
        // first; the download tile must ignore all three.
        MetricsSnapshot same = start;
        same.cpu = 42.21;
        same.download = 1000.4;
        same.memory = 80;
        MetricsSnapshot busier = start;
        busier.cpu = 43;
        MetricsSnapshot faster = start;
        faster.download = 5000;
        MetricsSnapshot elsewhere = start;
        elsewhere.memory = 80;
        QTest::newRow("gauge, another reading moved") << u"cpu"_s << elsewhere << false;
        // The arc is the exact share: it moves with the reading, also where the figure stays.
        QTest::newRow("gauge, same figure, the arc on") << u"cpu"_s << same << true;
        QTest::newRow("gauge, another figure") << u"cpu"_s << busier << true;
        QTest::newRow("download, same rate") << u"networkDownload"_s << same << false;
        QTest::newRow("download, another rate") << u"networkDownload"_s << faster << true;
        QTest::newRow("download, another CPU share") << u"networkDownload"_s << busier << false;
    }
    void tileDrawsAgainOnlyWhenItsFaceChanges()
    {
        QFETCH(QString, kind);
        QFETCH(MetricsSnapshot, next);
        QFETCH(bool, draws);

        // Has to equal the start of the data function, from which each next reading was copied.
        // Any other difference would change the face by itself and blur what a row tests.
        MetricsSnapshot start;
        start.cpu = 42.2;
        start.download = 1000;
        Readings readings(start);
        const MetricTile view(DockWidget { QUuid::createUuid(), kind, {}, {} }, cyan, readings.metrics);
        // Attached once the tile is built, so that only the new snapshot can count.
        QSignalSpy changed(&view, &TileView::changed);
        readings.metrics.setSnapshot(next);
        // Read without running the event loop: the tile has to signal from within setSnapshot.
        QCOMPARE(changed.count(), draws ? 1 : 0);
    }

    void chartDrawsAgainWithEverySample()
    {
        Readings readings;
        const MetricTile view(DockWidget { QUuid::createUuid(), u"cpuChart"_s, {}, {} }, cyan,
                              readings.metrics);
        QSignalSpy changed(&view, &TileView::changed);
        // A chart draws the history and not just the latest figure, so two samples must give two
        // signals, whether or not the rounded share has moved.
        readings.metrics.sample();
        readings.metrics.sample();
        QCOMPARE(changed.count(), 2);
    }

    // A sample that moves the figure draws the tile again; the drawing looks nothing up.
    void drawingAgainLooksNothingUp()
    {
        Readings readings;
        // The counters are shared by the whole process, so each test that uses them switches them
        // on and resets them itself.
        ProbeCounters::setEnabled(true);
        for (const QString &kind : { u"cpu"_s, u"ramChart"_s }) {
            const MetricTile view(DockWidget { QUuid::createUuid(), kind, {}, {} }, cyan, readings.metrics);
            QImage image(160, 64, QImage::Format_ARGB32_Premultiplied);
            // The reset follows the construction of the tile: what the constructor looks up does
            // not count, only what the three paints do.
            ProbeCounters::shared().reset();
            for (int beat = 0; beat < 3; ++beat) {
                QPainter painter(&image);
                view.paint(painter, QRectF(8, 8, 144, 48), ColorScheme::dark);
            }
            QCOMPARE(ProbeCounters::shared().snapshot().value(u"catalogLookup"_s), 0);
        }
    }

    // The tile works out what it shows, and the panel its rows, once for each reading published;
    // each of these evaluations counts.
    void tileAndPanelCountTheirEvaluations()
    {
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
        // Takes a new snapshot of the counters on each call, so that counts can be compared as the
        // test goes on.
        const auto count
            = [](Probe probe) { return ProbeCounters::shared().snapshot().value(toString(probe)); };
        TestStore t;
        AppStore &store = t.create();
        const DockWidget widget { QUuid::createUuid(), u"cpu"_s, {}, {} };
        const MetricTile tile(widget, cyan, store.system());
        // Building the tile is its first evaluation.
        QCOMPARE(count(Probe::widgetBody), 1);
        WidgetPanel panel(QUuid::createUuid(), store, widget);
        QVERIFY(qobject_cast<SystemMetricDetails *>(panel.content()));
        // The panel's count after construction is taken as the base rather than fixed, so the test
        // depends only on what each published reading adds.
        const qint64 panelBodies = count(Probe::panelBody);
        // Both readings are empty and equal, and both still count: an evaluation happens per
        // publication, also where nothing shown has changed. The tile's count goes from 1 to 3.
        store.system().setSnapshot(MetricsSnapshot {});
        store.system().setSnapshot(MetricsSnapshot {});
        QCOMPARE(count(Probe::widgetBody), 3);
        QCOMPARE(count(Probe::panelBody), panelBodies + 2);
    }

    // Every kind in both schemes, drawn for real: each leaves ink inside its frame and none
    // outside it.
    void everyKindDrawsInsideItsFrame()
    {
        MetricsSnapshot snapshot;
        snapshot.cpu = 42;
        snapshot.memory = 88;
        snapshot.disk = 60;
        snapshot.battery = 80;
        snapshot.download = 2'000'000;
        snapshot.upload = 30'000;
        // The histories give the charts a curve to draw; the last point of each equals the
        // snapshot's figure.
        Readings readings(snapshot, { 10, 50, 20, 80, 42 }, { 60, 70, 88 });
        for (const QString &kind :
             { u"cpu"_s, u"ram"_s, u"storage"_s, u"battery"_s, u"cpuChart"_s, u"ramChart"_s, u"systemChart"_s,
               u"network"_s, u"networkDownload"_s, u"networkUpload"_s, u"networkChart"_s }) {
            for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
                // The same choice of size as in Readings::tile, here with the margin included: 160
                // by 64 or 76 by 64.
                const bool wide = kind.contains(u"Chart"_s) || kind.startsWith(u"network"_s);
                QImage image(wide ? 160 : 76, 64, QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels. After this fill, any alpha above zero is
                // ink from the tile.
                image.fill(Qt::transparent);
                // The margin of 8 leaves room around the frame in which stray ink can be found.
                const QRectF frame = QRectF(image.rect()).adjusted(8, 8, -8, -8);
                {
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    MetricTile(DockWidget { QUuid::createUuid(), kind, {}, {} }, cyan, readings.metrics)
                        .paint(painter, frame, scheme);
                }
                int inside = 0;
                int outside = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) > 0) {
                            // Each pixel is judged by its centre, with 2 pixels of grace around
                            // the frame. A wide frame runs from 8 to 152 and is widened to 6 to
                            // 154, so column 6 with its centre at 6.5 is inside and column 5 at
                            // 5.5 is outside.
                            ++(frame.adjusted(-2, -2, 2, 2).contains(QPointF(x + 0.5, y + 0.5)) ? inside
                                                                                                : outside);
                        }
                    }
                }
                // More than 50 pixels, so that a stray dot does not pass for a drawn tile.
                QVERIFY2(inside > 50, qPrintable(kind));
                QVERIFY2(outside == 0, qPrintable(kind + u' ' + QString::number(outside)));
            }
        }
    }

    void detailsListTheReadings_data()
    {
        QTest::addColumn<MetricsSnapshot>("snapshot");
        QTest::addColumn<QStringList>("values");

        // In the list's order: CPU, memory used and total, free disk, battery, download, upload.
        // 1'000'000 bytes/s over 1024 is 976.6, hence 977 KiB/s, and the negative upload reads as
        // zero.
        MetricsSnapshot busy;
        busy.cpu = 12.34;
        busy.memoryUsed = 8.0 * (1 << 30);
        busy.memoryTotal = 16.0 * (1 << 30);
        busy.diskFree = 250.0 * (1 << 30);
        busy.battery = 80.4;
        busy.download = 1'000'000;
        busy.upload = -5;
        QTest::newRow("readings") << busy << QStringList { u"12.3%"_s, u"8 GiB / 16 GiB"_s, u"250 GiB"_s,
                                                           u"80%"_s,   u"977 KiB/s"_s,      u"0 bytes/s"_s };
        // Both 12.25 and 80.5 are exact in binary, so they are true ties: they go to 12.2 and 80,
        // where the gauges would take 80.5 up to 81.
        MetricsSnapshot ties;
        ties.cpu = 12.25;
        ties.battery = 80.5;
        QTest::newRow("ties round to even")
            << ties << QStringList { u"12.2%"_s, u"0 bytes / 0 bytes"_s, u"0 bytes"_s,
                                     u"80%"_s,   u"0 bytes/s"_s,         u"0 bytes/s"_s };
        // A missing battery is given in words here, while the gauge shows a dash.
        QTest::newRow("nothing read yet")
            << MetricsSnapshot {}
            << QStringList { u"0.0%"_s,      u"0 bytes / 0 bytes"_s, u"0 bytes"_s, u"No battery reported"_s,
                             u"0 bytes/s"_s, u"0 bytes/s"_s };
    }
    void detailsListTheReadings()
    {
        QFETCH(MetricsSnapshot, snapshot);
        QFETCH(QStringList, values);

        TestStore t;
        AppStore &store = t.create();
        // Built before the reading is set, so the labels can only be right if the open panel
        // updates them.
        WidgetPanel panel(QUuid::createUuid(), store, DockWidget { QUuid::createUuid(), u"cpu"_s, {}, {} });
        auto *details = qobject_cast<SystemMetricDetails *>(panel.content());
        QVERIFY(details);
        // The panel follows the metrics as they publish.
        store.system().setSnapshot(snapshot);
        QStringList shown;
        for (const QLabel *label : details->valueLabels()) {
            shown.append(label->text());
        }
        QCOMPARE(shown, values);
    }

    void detailsButtonStartsTheSystemMonitorOnce()
    {
        RecordingOpener opener;
        TestStore t;
        // Set before the store is created from this environment. The opener is declared first, so
        // it also outlives the store and the panel.
        t.environment.opener = &opener;
        AppStore &store = t.create();
        WidgetPanel panel(QUuid::createUuid(), store,
                          DockWidget { QUuid::createUuid(), u"network"_s, {}, {} });
        // A child widget counts as visible only when its ancestors are shown. Without this call
        // the later check that the line is hidden would hold for the wrong reason.
        panel.show();
        auto *details = qobject_cast<SystemMetricDetails *>(panel.content());
        QVERIFY(details);
        details->monitorButton()->click();
        // The whole list is compared, so a second launch from the one click would fail as well.
        QCOMPARE(opener.requests,
                 QStringList {
                     u"launchEntry "_s
                     + m_applications.filePath(u"applications/org.kde.plasma-systemmonitor.desktop"_s) });
        // The click launches the monitor and leaves the panel on the same content.
        QCOMPARE(panel.content(), details);
        QVERIFY(!details->monitorLine()->isVisible());

        // Where none can be started, one line says so.
        TestStore bare;
        // This environment gets no opener from the test, so the click has nothing to start.
        AppStore &without = bare.create();
        WidgetPanel alone(QUuid::createUuid(), without,
                          DockWidget { QUuid::createUuid(), u"network"_s, {}, {} });
        alone.show();
        auto *unopened = qobject_cast<SystemMetricDetails *>(alone.content());
        QVERIFY(unopened);
        unopened->monitorButton()->click();
        QVERIFY(unopened->monitorLine()->isVisible());
        QCOMPARE(unopened->monitorLine()->text(),
                 u"No system monitor could be opened; install one, such as GNOME System Monitor."_s);
    }

    void processValues_data()
    {
        QTest::addColumn<std::optional<double>>("cpu");
        QTest::addColumn<quint64>("memory");
        QTest::addColumn<QString>("cpuText");
        QTest::addColumn<QString>("memoryText");

        QTest::newRow("rounds to one decimal")
            << std::optional(99.96) << quint64(0) << u"100.0%"_s << u"0 bytes"_s;
        QTest::newRow("tiny shares read 0.0")
            << std::optional(0.04) << quint64(1 << 20) << u"0.0%"_s << u"1 MiB"_s;
        // A share is measured against one core, so two and a half busy cores make 250% and the
        // value is not capped at 100. 1536 bytes are 1.5 KiB, shown as 2.
        QTest::newRow("two cores") << std::optional(250.0) << quint64(1536) << u"250.0%"_s << u"2 KiB"_s;
        QTest::newRow("a tie rounds to even")
            << std::optional(12.25) << quint64(0) << u"12.2%"_s << u"0 bytes"_s;
        // Without a share the text is a dash, not 0.0%, which stands for a measured share. One
        // byte takes the singular.
        QTest::newRow("no share") << std::optional<double>() << quint64(1) << u"—"_s << u"1 byte"_s;
        // The largest quint64 is close to 16 EiB. The text stops at 8 EiB, the most that a signed
        // 64-bit count can hold.
        QTest::newRow("beyond the largest count")
            << std::optional(1.0) << std::numeric_limits<quint64>::max() << u"1.0%"_s << u"8 EiB"_s;
    }
    void processValues()
    {
        QFETCH(std::optional<double>, cpu);
        QFETCH(quint64, memory);
        QFETCH(QString, cpuText);
        QFETCH(QString, memoryText);

        const ProcessUsage row { ProcessReading { 1, 1, u"x"_s, 0, memory }, cpu };
        // The flag picks the column: false gives the CPU share and true the memory.
        QCOMPARE(ProcessUsageView::valueText(row, false), cpuText);
        QCOMPARE(ProcessUsageView::valueText(row, true), memoryText);
    }

    void compactListShowsTheTopThree()
    {
        Processes p;
        // Neither building nor painting the tile reads the table, so it shows its waiting text and
        // the count stays at 0.
        const ProcessUsageView view(p.monitor);
        QCOMPARE(draw(view, QSizeF(164, 48)).texts, QStringList { u"Sampling processes…"_s });
        QCOMPARE(*p.reads, 0);

        p.sample({ process(1, u"init"_s, 0), process(2, u"idle"_s, 0), process(3, u"busy"_s, 0),
                   process(4, u"spin"_s, 0) });
        // Over 4 s, "spin" gains 4 s of CPU time for 100.0% and "busy" 2 s for 50.0%. "init" and
        // "idle" tie at zero, and "init", first in the table, takes the third place. "new" has 9 s
        // but no earlier reading to compare with, so it has no share and stays off the list.
        p.sample({ process(1, u"init"_s, 0), process(2, u"idle"_s, 0), process(3, u"busy"_s, 2),
                   process(4, u"spin"_s, 4), process(5, u"new"_s, 9) });
        QCOMPARE(draw(view, QSizeF(164, 48)).texts,
                 QStringList({ u"100.0%"_s, u"spin"_s, u"50.0%"_s, u"busy"_s, u"0.0%"_s, u"init"_s }));
        // The tile never asks for a sample itself.
        QCOMPARE(*p.reads, 2);
    }

    void nameKeepsItsDistanceFromTheValue_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("tile") << false;
        QTest::newRow("panel") << true;
    }

    // A name too long for its row is cut short 14 points or more before its value: 6, a space of
    // at least 2, and 6.
    void nameKeepsItsDistanceFromTheValue()
    {
        QFETCH(bool, panel);
        Processes p;
        // Long enough to be cut in either form, and made of a narrow letter, so the cut can fall
        // close to the room allowed.
        const QString name = QString(200, u'i');
        p.sample({ process(1, name, 0) });
        // One second of CPU time over the 4 s between samples makes the 25.0% looked for below.
        p.sample({ process(1, name, 1) });
        const QSize size(164, 48);
        PaintRecorder recorder(size);
        ProcessUsageView tile(p.monitor);
        ProcessUsagePanel full(p.monitor);
        // Both views are built for either row, but just one paints, so the recorder holds the
        // marks of a single form.
        if (panel) {
            full.resize(size.width(), 200);
            full.render(&recorder);
        } else {
            QPainter painter(&recorder);
            tile.paint(painter, QRectF(QPointF(0, 0), size), ColorScheme::dark);
        }
        QRectF nameRect;
        QRectF valueRect;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            // The name is matched by its beginning because its end has been cut. The value must
            // match whole.
            if (mark.text.startsWith(u"ii"_s)) {
                nameRect = mark.rect;
            } else if (mark.text == u"25.0%"_s) {
                valueRect = mark.rect;
            }
        }
        // An empty rectangle means that the text was not found; without this check the distance
        // would be measured from nothing.
        QVERIFY(!nameRect.isEmpty() && !valueRect.isEmpty());
        QVERIFY2(valueRect.left() - nameRect.right() >= 14,
                 qPrintable(QString::number(valueRect.left() - nameRect.right())));
    }

    void rowsStandApartByTheirForm_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<double>("spacing");
        QTest::newRow("tile") << false << 4.0;
        QTest::newRow("panel") << true << 12.0;
    }

    // The rows are children of the form's column: 4 points apart on the tile, 12 in the panel.
    void rowsStandApartByTheirForm()
    {
        QFETCH(bool, panel);
        QFETCH(double, spacing);
        Processes p;
        // One sample is enough, as the test needs the names and not their shares.
        p.sample({ process(1, u"a"_s, 0), process(2, u"b"_s, 0), process(3, u"c"_s, 0) });
        const QSize size(164, 64);
        PaintRecorder recorder(size);
        ProcessUsageView tile(p.monitor);
        ProcessUsagePanel full(p.monitor);
        if (panel) {
            full.resize(size.width(), 300);
            // The panel is not shown here, so its layout is activated by hand to give the rows
            // their geometry.
            full.layout()->activate();
            // Renders the rows' widget alone, with no flags: neither the window background nor
            // child widgets are drawn, so only what it paints itself is recorded.
            full.rowsView()->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
        } else {
            QPainter painter(&recorder);
            tile.paint(painter, QRectF(QPointF(0, 0), size), ColorScheme::dark);
        }
        QList<QRectF> names;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            // Matches whole texts, which leaves out the values. Marks come in drawing order, so
            // the names are listed from the top row down.
            if (QStringList { u"a"_s, u"b"_s, u"c"_s }.contains(mark.text)) {
                names.append(mark.rect);
            }
        }
        QCOMPARE(names.size(), 3);
        for (qsizetype row = 1; row < names.size(); ++row) {
            // QRectF gives its bottom as top plus height, so this is the exact gap, without the
            // correction by one that a QRect needs.
            const double gap = names.at(row).top() - names.at(row - 1).bottom();
            QVERIFY2(std::abs(gap - spacing) < 0.5, qPrintable(QString::number(gap)));
        }
    }

    void valuesAreInTheRowsFaceWithDigitsOfOneWidth_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("tile") << false << 9;
        QTest::newRow("panel") << true << 11;
    }

    // A value is set in the row's own face, each digit in the room of the widest: the value
    // "10.1%" starts where "10.8%" does, though the face's own 1 is narrower than its 8.
    void valuesAreInTheRowsFaceWithDigitsOfOneWidth()
    {
        QFETCH(bool, panel);
        QFETCH(int, pixelSize);
        const QSize size(164, 48);
        // The value's font, as drawn, and the first column of its ink at 2x.
        const auto drawn = [&](quint64 cpuNanoseconds) {
            // Each call starts with a new monitor, so that its share comes from these two samples
            // alone.
            Processes p;
            p.sample({ ProcessReading { 1, 1, u"a"_s, 0, 0 } });
            p.sample({ ProcessReading { 1, 1, u"a"_s, cpuNanoseconds, 0 } });
            ProcessUsageView tile(p.monitor);
            ProcessUsagePanel full(p.monitor);
            full.resize(size.width(), 300);
            full.layout()->activate();
            // One routine serves both devices, so the font read from the recorder belongs to the
            // same drawing as the pixels.
            const auto paint = [&](QPaintDevice &device) {
                if (panel) {
                    full.rowsView()->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
                } else {
                    QPainter painter(&device);
                    tile.paint(painter, QRectF(QPointF(0, 0), size), ColorScheme::dark);
                }
            };
            PaintRecorder recorder(size);
            paint(recorder);
            QFont font;
            for (const PaintRecorder::Mark &mark : recorder.marks()) {
                if (mark.text.endsWith(u'%')) {
                    font = mark.font;
                }
            }
            QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
            // Two pixels to a point, so a shift of half a point in the value's start is one
            // column.
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            paint(image);
            // Starts past the last column, so an image without ink in the scanned part returns its
            // full width, which the caller rules out.
            int left = image.width();
            for (int y = 0; y < image.height(); ++y) {
                // Only the right half is scanned, from column 164 of 328, so that the name "a" at
                // the left is not taken for the value.
                for (int x = image.width() / 2; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        left = std::min(left, x);
                    }
                }
            }
            return std::pair(font, left);
        };
        // 404'000'000 ns over 4 s is 10.1%; the 432'000'000 ns used at the end make 10.8%.
        const auto [font, ones] = drawn(404'000'000);
        QCOMPARE(font.families(), Theme::families(Theme::TextFace::standard));
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(font.weight(), QFont::Medium);
        const QFontMetricsF metrics(font);
        // The premise of the test: in a face whose digits were all of one width, the two values
        // would line up without any help.
        QVERIFY(metrics.horizontalAdvance(u"1"_s) < metrics.horizontalAdvance(u"8"_s));
        // The width is in points and the column in pixels, hence the 2. A result of 328 would mean
        // that no ink was found.
        QVERIFY(ones < 2 * size.width());
        QCOMPARE(drawn(432'000'000).second, ones);
    }

    // "Sort by" shows its chosen order apart from the other by 3:1 or more, in either scheme.
    void theChosenOrderStandsOut_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<bool>("memory");
        QTest::newRow("light, CPU") << ColorScheme::light << false;
        QTest::newRow("dark, CPU") << ColorScheme::dark << false;
        QTest::newRow("dark, RAM") << ColorScheme::dark << true;
    }
    void theChosenOrderStandsOut()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, memory);
        // The palette belongs to the whole application, and it is set before the panel is built
        // and painted.
        QApplication::setPalette(Theme::palette(scheme));
        Processes p;
        ProcessUsagePanel panel(p.monitor);
        panel.resize(390, 300);
        // CPU is the order chosen at the start, so only the memory row needs a click.
        if (memory) {
            panel.ramButton()->click();
        }
        const QImage picture = panel.grab().toImage();
        // Put back to light before the checks, since a failed check leaves the function at once
        // and would hand the dark palette on to the next tests.
        QApplication::setPalette(Theme::palette(ColorScheme::light));
        const QColor chosen = fillOf(picture, panel, memory ? *panel.ramButton() : *panel.cpuButton());
        const QColor other = fillOf(picture, panel, memory ? *panel.cpuButton() : *panel.ramButton());
        QVERIFY2(contrastRatio(chosen, other) >= 3,
                 qPrintable(u"%1 against %2"_s.arg(chosen.name(), other.name())));
    }

    // With no rows, the tile shows the monitor's whole sentence on as many lines as it takes,
    // and the panel shows the empty text with the footnote one spacing (12 points) below it:
    // the rows that are not there take no room.
    void anEmptyListShowsItsSentenceAndTakesNoRoom()
    {
        // The table stays empty, so the refresh publishes no rows and the monitor explains itself
        // in its message.
        Processes p;
        QSignalSpy changed(&p.monitor, &ProcessMonitor::changed);
        p.monitor.refresh();
        QVERIFY(changed.wait(5000));
        const QString sentence = p.monitor.message();
        QVERIFY(sentence.startsWith(u"Process metrics are unavailable"_s));

        const ProcessUsageView tile(p.monitor);
        const QStringList lines = draw(tile, QSizeF(164, 48)).texts;
        // At least two lines, so that the row really is one where the sentence has to wrap.
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u" | "_s)));
        // Joining the lines with single spaces gives the sentence back, so it breaks only at
        // spaces and nothing is cut off.
        QCOMPARE(lines.join(u' '), sentence);

        ProcessUsagePanel panel(p.monitor);
        panel.resize(358, 400);
        panel.show();
        QTRY_VERIFY(panel.emptyLabel()->isVisible());
        panel.layout()->activate();
        // A QRect's bottom is its last row, top plus height less 1, hence the extra 1. With the
        // label at 100 and 20 high, bottom is 119; a footnote at 132 gives 132 - 119 - 1 = 12.
        QCOMPARE(panel.footnoteLabel()->geometry().top() - panel.emptyLabel()->geometry().bottom() - 1, 12);
    }

    void panelListsTwelveAndSwitchesOrder()
    {
        Processes p;
        ProcessUsagePanel panel(p.monitor);
        // Building the panel takes no sample; showing it does.
        QCOMPARE(*p.reads, 0);
        panel.show();
        // Shown, it asks for a sample; a second show while it is taken does not.
        panel.hide();
        panel.show();
        QTRY_COMPARE(panel.footnoteLabel()->text(), u"Process metrics are unavailable on this computer."_s);
        QCOMPARE(*p.reads, 1);
        QVERIFY(panel.emptyLabel()->isVisible());
        QCOMPARE(panel.emptyLabel()->text(), panel.footnoteLabel()->text());

        // Fifteen processes, more than the panel lists, with memory rising with the pid and no CPU
        // time, so the two orders run opposite ways.
        QList<ProcessReading> many;
        for (int pid = 1; pid <= 15; ++pid) {
            many.append(process(pid, u"p"_s + QString::number(pid), 0, quint64(pid) * 1000));
        }
        p.sample(many);
        QVERIFY(!panel.emptyLabel()->isVisible());
        QCOMPARE(panel.shownRows().size(), 12);
        // No share yet: in the table's order.
        QCOMPARE(panel.shownRows().first().reading.pid, 1);
        QVERIFY(panel.cpuButton()->isChecked());

        panel.ramButton()->click();
        QVERIFY(panel.sortsByMemory());
        // Sorted from the most memory down and then cut to 12, which leaves pids 15 to 4. Had the
        // list been cut first, pid 12 would lead.
        QCOMPARE(panel.shownRows().first().reading.pid, 15);
        QCOMPARE(panel.shownRows().last().reading.pid, 4);
        // Sorting again takes no new sample.
        QCOMPARE(*p.reads, 2);
    }

    void temperatureTexts_data()
    {
        QTest::addColumn<std::optional<double>>("celsius");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << std::optional<double>() << u"—"_s;
        QTest::newRow("rounded") << std::optional(48.4) << u"48°C"_s;
        // As printf rounds: a tie goes to the even degree.
        QTest::newRow("tie down to even") << std::optional(48.5) << u"48°C"_s;
        QTest::newRow("tie up to even") << std::optional(49.5) << u"50°C"_s;
        // The minus sign is kept, unlike the rates, where a negative reading shows as zero.
        QTest::newRow("below zero") << std::optional(-3.0) << u"-3°C"_s;
    }
    void temperatureTexts()
    {
        QFETCH(std::optional<double>, celsius);
        QFETCH(QString, text);
        QCOMPARE(TemperatureTile::valueText(celsius), text);
    }

    // The value tile's thermometer is its glyph at 16 points: the value's line starts 4 points
    // below the glyph's ink, drawn at twice the density.
    void theThermometerStandsFourPointsAboveTheValue()
    {
        // Stands in for /sys, so the reading does not depend on the sensors of the machine running
        // the test.
        QTemporaryDir sys;
        QVERIFY(writeFile(sys.filePath(u"class/hwmon/hwmon0/name"_s), "k10temp\n"));
        // The hwmon files of Linux hold thousandths of a degree, so 48000 is 48°C.
        QVERIFY(writeFile(sys.filePath(u"class/hwmon/hwmon0/temp1_input"_s), "48000\n"));
        SystemTemperature sensor(sys.path());
        QSignalSpy changed(&sensor, &SystemTemperature::changed);
        sensor.refresh();
        QVERIFY(changed.wait(5000));
        QCOMPARE(TemperatureTile::valueText(sensor.celsius()), u"48°C"_s);

        const TemperatureTile tile(sensor, false);
        QImage picture(QSize(60, 80) * 2, QImage::Format_ARGB32_Premultiplied);
        // The picture is 120 by 160 pixels for a tile of 60 by 80 points, so rows are halved below
        // to give points.
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            tile.paint(painter, QRectF(0, 0, 60, 80), ColorScheme::dark);
        }
        const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(ColorScheme::dark);
        // Tells whether a pixel row holds ink that is orange, or ink that is not. Pixels under
        // half opacity are skipped, as the faint edges of smooth drawing would blur where a shape
        // begins or ends.
        const auto rowHas = [&](int y, bool wantOrange) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (pixel.alpha() >= 128 && near(pixel, orange) == wantOrange) {
                    return true;
                }
            }
            return false;
        };
        // Ends up as the last row with orange ink, the lower edge of the thermometer.
        int glyphBottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            if (rowHas(y, true)) {
                glyphBottom = y;
            }
        }
        // The search starts below the glyph and stops at the first ink of another colour, the top
        // of the digits.
        int figureTop = -1;
        for (int y = glyphBottom + 1; y < picture.height() && figureTop < 0; ++y) {
            if (rowHas(y, false)) {
                figureTop = y;
            }
        }
        QVERIFY(glyphBottom >= 0 && figureTop > glyphBottom);
        // Where the figure's digits start below the top of their line.
        const QFontMetricsF figure(
            Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::numeric));
        // The rectangle's top is measured from the baseline and is negative above it. With an
        // ascent of 20 and a top of -15, the digits start 5 points below the top of their line.
        const double digitsBelowLine = figure.ascent() + figure.tightBoundingRect(u"4"_s).top();
        // The rows strictly between the two edges, halved into points, less the empty room inside
        // the line. With edges at rows 50 and 69 that is 18 rows or 9 points, and 9 - 5 = 4.
        const double gap = (figureTop - glyphBottom - 1) / 2.0 - digitsBelowLine;
        // The slack of 0.75 point is one and a half pixels at this density.
        QVERIFY2(std::abs(gap - 4) <= 0.75, qPrintable(u"%1 points from the glyph to the value's line"_s.arg(gap)));
    }

    void temperatureWithAndWithoutAReading()
    {
        QTemporaryDir sys;
        SystemTemperature sensor(sys.path());
        const TemperatureTile figure(sensor, false);
        const TemperatureTile chart(sensor, true);
        // The sensor has not read yet. The figure form says so in words, while the chart form
        // keeps its usual label beside the dash.
        QCOMPARE(draw(figure, QSizeF(60, 80)).texts, QStringList({ u"—"_s, u"Unavailable"_s }));
        QCOMPARE(draw(chart, wideTile).texts, QStringList({ u"—"_s, u"CPU TEMP"_s }));

        // A zone at 61°C whose type does not name the CPU: it gives no temperature figure, but it
        // is past its passive trip point of 60°C, so the thermal state reads Warm.
        QVERIFY(writeFile(sys.filePath(u"class/thermal/thermal_zone0/temp"_s), "61000\n"));
        QVERIFY(writeFile(sys.filePath(u"class/thermal/thermal_zone0/type"_s), "iwlwifi\n"));
        QVERIFY(writeFile(sys.filePath(u"class/thermal/thermal_zone0/trip_point_0_type"_s), "passive\n"));
        QVERIFY(writeFile(sys.filePath(u"class/thermal/thermal_zone0/trip_point_0_temp"_s), "60000\n"));
        TemperaturePanel panel(sensor);
        QSignalSpy changed(&sensor, &SystemTemperature::changed);
        // Showing the panel starts the reading; the test does not refresh the sensor itself here.
        panel.show();
        QVERIFY(changed.wait(5000));
        QCOMPARE(panel.captionLabel()->text(),
                 u"Numeric CPU temperature is unavailable on this computer. Thermal state: Warm."_s);
        // A thermal state without a CPU figure adds no point to the history.
        QVERIFY(sensor.history().isEmpty());

        QVERIFY(writeFile(sys.filePath(u"class/hwmon/hwmon0/name"_s), "k10temp\n"));
        // The three average to (45 + 47 + 52) / 3 = 48, a value that none of them has.
        for (const auto &[input, value] :
             { std::pair { "temp1", "45000" }, { "temp2", "47000" }, { "temp3", "52000" } }) {
            QVERIFY(writeFile(sys.filePath(u"class/hwmon/hwmon0/"_s + QLatin1String(input) + u"_input"_s),
                              QByteArray(value) + '\n'));
        }
        // Refresh pressed twice in a row reads once.
        panel.refreshButton()->click();
        panel.refreshButton()->click();
        QVERIFY(changed.wait(5000));
        // Leaves time for a second reading to be published, which the count below would then show.
        QTest::qWait(50);
        // One signal from showing the panel and one from the two clicks together.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(panel.captionLabel()->text(),
                 u"Average of 3 CPU temperature sensors. Read-only hardware monitor data."_s);
        QCOMPARE(draw(figure, QSizeF(60, 80)).texts, QStringList { u"48°C"_s });
        QCOMPARE(draw(chart, wideTile).texts, QStringList({ u"48°C"_s, u"CPU TEMP"_s }));
        // Only the reading that had a figure is in the history, and only once.
        QCOMPARE(sensor.history(), QList<double>({ 48 }));
    }

    void thermalWords_data()
    {
        QTest::addColumn<ThermalState>("state");
        QTest::addColumn<QString>("word");
        QTest::newRow("nominal") << ThermalState::nominal << u"Normal"_s;
        // The word behind "Thermal state: Warm" in the panel's caption.
        QTest::newRow("fair") << ThermalState::fair << u"Warm"_s;
        QTest::newRow("serious") << ThermalState::serious << u"High"_s;
        QTest::newRow("critical") << ThermalState::critical << u"Critical"_s;
        QTest::newRow("unknown") << ThermalState::unknown << u"Unknown"_s;
    }
    void thermalWords()
    {
        QFETCH(ThermalState, state);
        QFETCH(QString, word);
        QCOMPARE(TemperaturePanel::thermalWord(state), word);
    }
};

// The panels need a QApplication, which this macro creates when Qt Widgets is in use. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(SystemReadingsViewsTest)
#include "SystemReadingsViewsTest.moc"
