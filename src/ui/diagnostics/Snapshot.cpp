/*
 * Renders the catalog's widgets and the window surfaces through one diagnostic store and turns the
 * pixels into a JSON report. run() reads the switches, builds a Scene, then for each render has
 * measure() capture the view and compute its ink, failures() judge the result and entry() record
 * it; write() saves the picture when an image folder was given. The Scene lends its store to all
 * renders, so withWidget() takes its widget out again before the next is added. File errors are
 * logged or skipped, and the verdict is carried by the report and the summary line rather than by
 * the return value.
 */
#include "ui/diagnostics/Snapshot.h"

#include "model/catalog/Catalog.h"
#include "model/common/AtomicFile.h"
#include "model/common/JsonWriter.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/diagnostics/Ink.h"
#include "model/dock/DockMetrics.h"
#include "platform/EmptyCredentialStore.h"
#include "platform/PrivateBase.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPainter>
#include <QTextStream>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Snapshot {

namespace {

constexpr double largestDensity = 8;
constexpr double surfaceDensity = 1;
constexpr double tileHeight = DockMetrics::tileHeight;
// Ink floor for tiles; surfaces are judged against the next one, a fifth as high.
constexpr double minimumInk = 0.01;
constexpr double minimumSurfaceInk = 0.002;
constexpr double minimumContrast = 0.15;
constexpr int measureInset = 2;
// Spent once per capture, so it sets the length of a run: 20 widgets at 3 densities plus 10
// surfaces, each in two schemes, make 140 renders and at least 7 seconds of waiting.
constexpr auto settle = 50ms;

const QString reportName = u"Halvorn-Snapshot.json"_s;

constexpr ColorScheme appearances[] = { ColorScheme::dark, ColorScheme::light };

// The following argument is taken as it stands, even when it looks like a switch: in "--output
// --snapshot-images pics" the output is "--snapshot-images" and the image folder is "pics". A
// switch in last place counts as absent.
std::optional<QString> argumentAfter(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(at + 1);
}

// Density 1 adds nothing; 2 gives "@2.0x" and 0.5 gives "@0.5x".
QString suffix(double density)
{
    return density == 1 ? QString() : u"@"_s + densityText(density) + u"x"_s;
}

struct Measured
{
    InkReport report;
    QImage capture;
};

// Sizes are in points and backgroundLevel stands in for what the view leaves clear. When no
// picture could be made, the capture stays null and the report keeps its default values, which the
// caller still judges and records.
Measured measure(QWidget &view, double width, double height, double density, ColorScheme scheme,
                 double backgroundLevel, bool background)
{
    Measured result;
    result.capture = captureOffscreen(view, width, height, density, scheme, settle, background);
    if (result.capture.isNull()) {
        return result;
    }
    // This format has a fixed byte order of red, green, blue, alpha on any machine, with colour
    // not premultiplied. The bitmap below is built from a pointer into this image, so the image
    // has to stay alive and unmodified until the luminances are computed.
    const QImage pixels = result.capture.convertToFormat(QImage::Format_RGBA8888);
    const InkBitmap bitmap { pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                             pixels.depth() };
    result.report = Ink::measure(Ink::luminances(bitmap, backgroundLevel), pixels.width(), measureInset);
    return result;
}

QJsonObject entry(const QString &id, const QString &name, const QString &category, ColorScheme scheme,
                  double density, const InkReport &report, const QStringList &failures)
{
    return QJsonObject {
        { u"appearance"_s, toString(scheme) },
        { u"category"_s, category },
        { u"contrast"_s, report.contrast },
        { u"density"_s, density },
        { u"failures"_s, QJsonArray::fromStringList(failures) },
        { u"id"_s, id },
        { u"ink"_s, report.ink },
        { u"name"_s, name },
    };
}

} // namespace

Options options(const QStringList &arguments)
{
    Options result;
    // The default is worked out only when it is needed.
    const std::optional<QString> output = argumentAfter(arguments, u"--output"_s);
    result.output = output ? *output : defaultReportPath();
    result.images = argumentAfter(arguments, u"--snapshot-images"_s);
    // A missing switch becomes a null string, which densities() answers with its default list.
    result.densities = densities(argumentAfter(arguments, u"--snapshot-densities"_s).value_or(QString()));
    return result;
}

// For example "2,0,9,0.75" yields 2 and 0.75, since 0 and 9 fall outside the range, while "0,9"
// leaves nothing and so yields the three defaults.
QList<double> densities(const QString &list)
{
    QList<double> result;
    for (const QString &piece : list.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<double> density = parseLocaleFreeNumber(piece);
        if (density && std::isfinite(*density) && *density > 0 && *density <= largestDensity) {
            result.append(*density);
        }
    }
    if (result.isEmpty()) {
        result = { 0.5, 1, 1.6 };
    }
    return result;
}

QString densityText(double density)
{
    return formatLocaleFreeNumber(density);
}

QStringList failures(const InkReport &report, const QString &family, double floor, bool scrolls,
                     double density)
{
    QStringList messages = report.failures(family, floor, scrolls, density);
    // The prefix tells apart the messages of one tile drawn at several densities; surfaces are
    // drawn at 1 and go without it.
    if (density != 1) {
        for (QString &message : messages) {
            message.prepend(u"at "_s + densityText(density) + u" pixels per point, "_s);
        }
    }
    return messages;
}

QString imageName(const QString &kind, ColorScheme scheme, double density)
{
    return kind + u'-' + toString(scheme) + suffix(density) + u".png"_s;
}

QString surfaceImageName(const QString &surface, ColorScheme scheme)
{
    return u"chrome-"_s + imageName(surface, scheme, surfaceDensity);
}

QString defaultReportPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (PrivateBase::isPrivate(runtime)) {
        return QDir(runtime).filePath(reportName);
    }
    // The report is written aside and renamed into place, owner-only: a link someone planted
    // under its name is replaced, never followed.
    return QDir(QDir::tempPath()).filePath(reportName);
}

void writeReport(const QString &path, const QJsonObject &report)
{
    try {
        // Both the JSON writer and the file write sit inside the try, so an exception from either
        // ends as a logged warning and run() still prints its summary.
        AtomicFile::write(path, JsonWriter::write(report));
    } catch (const std::exception &error) {
        qCWarning(lcDiagnostics) << "could not write the report" << path << error.what();
    }
}

void write(const QImage &capture, double whiteLevel, const QString &path)
{
    // A failed capture leaves no picture behind, though its entry is still in the report.
    if (capture.isNull() || !std::isfinite(whiteLevel)) {
        return;
    }
    QImage flat(capture.size(), QImage::Format_RGB32);
    if (flat.isNull()) {
        return;
    }
    // The dark tile level 0.13 becomes 33 (33.15 rounded), the light surface level 0.95 becomes
    // 242.
    const int level = int(std::lround(std::clamp(whiteLevel, 0.0, 1.0) * 255));
    flat.fill(QColor(level, level, level));
    QImage source = capture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Makes the copy pixel for pixel. With the capture's own ratio of 2 the painter would draw it
    // at half its width and height, filling only a quarter of the picture.
    source.setDevicePixelRatio(1);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), source);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "PNG")) {
        return;
    }
    try {
        AtomicFile::write(path, png);
    } catch (const IoError &error) {
        qCWarning(lcDiagnostics) << "could not write" << path << error.message();
    }
}

Scene::Scene()
    : m_credentials(std::make_unique<EmptyCredentialStore>())
{
    AppStoreEnvironment environment;
    // This sets all paths at once, so the override of the data folder has to come after it.
    environment.paths = DataPaths::inFolder(m_scratch.path());
    // The pictures and the clipboard history are the user's own, read and never written.
    environment.paths.dataFolder = AppStore::defaultStorageDirectory();
    environment.diagnostic = true;
    environment.platformReads = true;
    environment.credentials = m_credentials.get();
    m_store = std::make_unique<AppStore>(std::move(environment));
    // The clock is frozen before start(), so the store is already at the fixed instant when it
    // takes its readings.
    m_store->setFrozenDate(QDateTime::fromSecsSinceEpoch(fixedInstant, Qt::UTC));
    // The running apps and one system sample; a diagnostic store starts nothing else.
    m_store->start();
}

// The store goes first: it holds on to the credentials.
Scene::~Scene()
{
    m_store.reset();
}

QDateTime Scene::instant() const
{
    // Relies on the constructor having frozen the clock; the dereference has no fallback.
    return *m_store->frozenDate();
}

bool Scene::withWidget(const QString &kind, const std::function<void(const DockWidget &)> &use)
{
    m_store->add(kind);
    const QList<DockWidget> widgets = m_store->widgets();
    if (widgets.isEmpty()) {
        return false;
    }
    // Relies on add() putting the new widget last. The widget is a copy, so it stays valid for the
    // callback and for the id passed to remove(), whatever happens to the store's own list.
    const DockWidget widget = widgets.last();
    use(widget);
    m_store->remove(widget.id);
    return true;
}

int run(const QStringList &arguments, QTextStream &out)
{
    const Options chosen = options(arguments);
    std::optional<QDir> images;
    if (chosen.images) {
        // The result is not checked: if the folder cannot be made, the later picture writes fail
        // one by one and are skipped.
        QDir().mkpath(*chosen.images);
        images = QDir(*chosen.images);
    }

    Scene scene;
    QJsonArray entries;
    int failing = 0;
    const auto append = [&](const QJsonObject &object, const QStringList &messages) {
        // Counts renders, not messages: one render with three messages adds 1.
        if (!messages.isEmpty()) {
            ++failing;
        }
        entries.append(object);
    };

    for (const ColorScheme scheme : appearances) {
        for (const WidgetDefinition &definition : Catalog::items()) {
            // The return value is ignored, so a widget that could not be added simply has no
            // entries, and "renders" counts what was really drawn.
            scene.withWidget(definition.id, [&](const DockWidget &widget) {
                const WidgetDefinition shown = Catalog::find(widget.kind);
                for (const double density : chosen.densities) {
                    // A fresh tile for each density, because a capture resizes, shows and
                    // repalettes the view it is given.
                    WidgetTileContent content(widget, scene.store(), scene.instant());
                    // The window background is left out here, so the tile's clear parts are
                    // measured over the same grey that the saved picture is flattened onto.
                    const Measured measured = measure(content, shown.width, tileHeight, density, scheme,
                                                      tileBackground(scheme), false);
                    const QStringList messages
                        = failures(measured.report, definition.family, minimumInk, true, density);
                    if (images) {
                        write(measured.capture, tileBackground(scheme),
                              images->filePath(imageName(widget.kind, scheme, density)));
                    }
                    append(entry(definition.id, definition.name, definition.category, scheme, density,
                                 measured.report, messages),
                           messages);
                }
            });
        }
    }

    // Windows are drawn as they are seen on an ordinary screen; the densities are for the tiles,
    // whose faces must stay readable however small they are drawn.
    const QList<Chrome::Surface> surfaces = Chrome::surfaces();
    for (const Chrome::Surface &surface : surfaces) {
        for (const ColorScheme scheme : appearances) {
            // Made anew for each scheme, since the factory takes the scheme and may build it into
            // the view.
            std::unique_ptr<QWidget> view = surface.make(scene.store(), scheme);
            const Measured measured = measure(*view, surface.width, surface.height, surfaceDensity, scheme,
                                              surfaceBackground(scheme), true);
            const QStringList messages
                = failures(measured.report, QString(), minimumSurfaceInk, surface.scrolls, surfaceDensity);
            if (images) {
                write(measured.capture, surfaceBackground(scheme),
                      images->filePath(surfaceImageName(surface.name, scheme)));
            }
            QJsonObject object = entry(surface.name, surface.name, u"Chrome"_s, scheme, surfaceDensity,
                                       measured.report, messages);
            // Only surface entries carry this key; it must go in before append(), which stores a
            // copy of the object.
            object.insert(u"bottomEdge"_s, measured.report.bottomEdge);
            append(object, messages);
        }
    }

    QJsonArray densityList;
    for (const double density : chosen.densities) {
        densityList.append(density);
    }
    // "chrome" and "widgets" count kinds, while "renders" counts pictures: 10 surfaces and 20
    // widgets at 3 densities give 10, 20 and 140 when all are drawn.
    writeReport(chosen.output,
                QJsonObject {
                    { u"chrome"_s, int(surfaces.size()) },
                    { u"densities"_s, densityList },
                    { u"entries"_s, entries },
                    { u"failing"_s, failing },
                    { u"minimumContrast"_s, minimumContrast },
                    { u"minimumInk"_s, minimumInk },
                    { u"renders"_s, int(entries.size()) },
                    { u"widgets"_s, int(Catalog::items().size()) },
                });
    out << entries.size() << " renders, " << failing << " failing → " << chosen.output << '\n';
    out.flush();
    return 0;
}

} // namespace Snapshot
