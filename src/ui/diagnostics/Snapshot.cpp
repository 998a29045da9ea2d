#include "ui/diagnostics/Snapshot.h"

#include "model/AtomicFile.h"
#include "model/Catalog.h"
#include "model/Ink.h"
#include "model/JsonWriter.h"
#include "model/LocaleFreeNumber.h"
#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/tiles/calendar/FixtureCalendar.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/tiles/weather/WeatherFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSnapshot, "halvorn.diagnostics")

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Snapshot {

namespace {

constexpr double largestDensity = 8;
constexpr double tileHeight = 64;
constexpr double minimumInk = 0.01;
constexpr double minimumSurfaceInk = 0.002;
constexpr double minimumContrast = 0.15;
constexpr int measureInset = 2;
constexpr auto settle = 50ms;

const QString reportName = u"Halvorn-Snapshot.json"_s;

struct Appearance
{
    ColorScheme scheme;
    double tileBackground;
    double surfaceBackground;
};

constexpr Appearance appearances[] = {
    { ColorScheme::dark, 0.13, 0.11 },
    { ColorScheme::light, 0.88, 0.95 },
};

std::optional<QString> argumentAfter(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(at + 1);
}

// A folder no other user can have planted or can read: a real directory, ours, mode 0700.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

struct Measured
{
    InkReport report;
    QImage capture;
};

Measured measure(QWidget &view, double width, double height, double density, const Appearance &appearance,
                 double backgroundLevel, bool background)
{
    Measured result;
    result.capture = captureOffscreen(view, width, height, density, appearance.scheme, settle, background);
    if (result.capture.isNull()) {
        return result;
    }
    const QImage pixels = result.capture.convertToFormat(QImage::Format_RGBA8888);
    const InkBitmap bitmap { pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                             pixels.depth() };
    result.report = Ink::measure(Ink::luminances(bitmap, backgroundLevel), pixels.width(), measureInset);
    return result;
}

QJsonObject entry(const QString &id, const QString &name, const QString &category,
                  const Appearance &appearance, double density, const InkReport &report,
                  const QStringList &failures)
{
    return QJsonObject {
        { u"appearance"_s, toString(appearance.scheme) },
        { u"category"_s, category },
        { u"contrast"_s, report.contrast },
        { u"density"_s, density },
        { u"failures"_s, QJsonArray::fromStringList(failures) },
        { u"id"_s, id },
        { u"ink"_s, report.ink },
        { u"name"_s, name },
    };
}

// Made-up events and forecasts, so that the calendar and weather faces draw something real.
std::unique_ptr<AppStore> makeStore(QTemporaryDir &folder, CredentialStore &credentials,
                                    CalendarBackend &calendar)
{
    AppStoreEnvironment environment;
    environment.paths = DataPaths::inFolder(folder.path());
    environment.diagnostic = true;
    environment.platformReads = true;
    environment.credentials = &credentials;
    environment.calendar = &calendar;
    environment.loaders.weather = WeatherFixture::loader();
    auto store = std::make_unique<AppStore>(std::move(environment));
    store->setFrozenDate(QDateTime::fromSecsSinceEpoch(fixedInstant, Qt::UTC));
    store->loadCalendar();
    return store;
}

} // namespace

Options options(const QStringList &arguments)
{
    Options result;
    result.output = argumentAfter(arguments, u"--output"_s).value_or(defaultReportPath());
    result.images = argumentAfter(arguments, u"--snapshot-images"_s);
    result.densities = densities(argumentAfter(arguments, u"--snapshot-densities"_s).value_or(QString()));
    return result;
}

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

QStringList tileFailures(const InkReport &report, const QString &family, double density)
{
    QStringList failures = report.failures(family, minimumInk, true, density);
    if (density != 1) {
        for (QString &message : failures) {
            message.prepend(u"at "_s + densityText(density) + u" pixels per point, "_s);
        }
    }
    return failures;
}

QString imageName(const QString &kind, ColorScheme scheme, double density)
{
    const QString suffix = density == 1 ? QString() : u"@"_s + densityText(density) + u"x"_s;
    return kind + u'-' + toString(scheme) + suffix + u".png"_s;
}

QString defaultReportPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isAbsolute() && isPrivateFolder(runtime)) {
        return QDir(runtime).filePath(reportName);
    }
    const QString own = QDir(QDir::tempPath()).filePath(u"halvorn-%1"_s.arg(::getuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own)) {
        return QDir(own).filePath(reportName);
    }
    // Someone else holds that name: a fresh folder of our own instead.
    QTemporaryDir fresh(QDir(QDir::tempPath()).filePath(u"halvorn-XXXXXX"_s));
    fresh.setAutoRemove(false);
    return fresh.isValid() ? QDir(fresh.path()).filePath(reportName) : QDir(own).filePath(reportName);
}

void write(const QImage &capture, double whiteLevel, const QString &path)
{
    if (capture.isNull() || !std::isfinite(whiteLevel)) {
        return;
    }
    QImage flat(capture.size(), QImage::Format_RGB32);
    if (flat.isNull()) {
        return;
    }
    const int level = int(std::lround(std::clamp(whiteLevel, 0.0, 1.0) * 255));
    flat.fill(QColor(level, level, level));
    QImage source = capture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(1);
    {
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
        qCWarning(lcSnapshot) << "could not write" << path << error.message();
    }
}

int run(const QStringList &arguments, QTextStream &out)
{
    const Options chosen = options(arguments);
    std::optional<QDir> images;
    if (chosen.images) {
        QDir().mkpath(*chosen.images);
        images = QDir(*chosen.images);
    }

    QTemporaryDir scratch;
    EmptyCredentialStore credentials;
    FixtureCalendar calendar(QDateTime::fromSecsSinceEpoch(fixedInstant, Qt::UTC));
    std::unique_ptr<AppStore> store = makeStore(scratch, credentials, calendar);
    const QDateTime instant = *store->frozenDate();

    QJsonArray entries;
    int failing = 0;
    const auto append = [&](QJsonObject object, const QStringList &failures) {
        if (!failures.isEmpty()) {
            ++failing;
        }
        entries.append(object);
    };

    for (const Appearance &appearance : appearances) {
        for (const WidgetDefinition &definition : Catalog::items()) {
            store->add(definition.id);
            const QList<DockWidget> widgets = store->widgets();
            if (widgets.isEmpty()) {
                continue;
            }
            const DockWidget widget = WeatherFixture::prepare(*store, widgets.last());
            const WidgetDefinition shown = Catalog::find(widget.kind);
            for (const double density : chosen.densities) {
                WidgetTileContent content(widget, *store, instant);
                const Measured measured = measure(content, shown.width, tileHeight, density, appearance,
                                                  appearance.tileBackground, false);
                const QStringList failures = tileFailures(measured.report, definition.family, density);
                if (images) {
                    write(measured.capture, appearance.tileBackground,
                          images->filePath(imageName(widget.kind, appearance.scheme, density)));
                }
                append(entry(definition.id, definition.name, definition.category, appearance, density,
                             measured.report, failures),
                       failures);
            }
            store->remove(widget.id);
        }
    }

    const QList<Chrome::Surface> surfaces = Chrome::surfaces();
    for (const Chrome::Surface &surface : surfaces) {
        for (const Appearance &appearance : appearances) {
            std::unique_ptr<QWidget> view = surface.make(*store, appearance.scheme);
            const Measured measured = measure(*view, surface.width, surface.height, 1, appearance,
                                              appearance.surfaceBackground, true);
            const QStringList failures
                = measured.report.failures(QString(), minimumSurfaceInk, surface.scrolls, 1);
            if (images) {
                write(measured.capture, appearance.surfaceBackground,
                      images->filePath(u"chrome-"_s + surface.name + u'-' + toString(appearance.scheme)
                                       + u".png"_s));
            }
            QJsonObject object
                = entry(surface.name, surface.name, u"Chrome"_s, appearance, 1, measured.report, failures);
            object.insert(u"bottomEdge"_s, measured.report.bottomEdge);
            append(object, failures);
        }
    }

    QJsonArray densityList;
    for (const double density : chosen.densities) {
        densityList.append(density);
    }
    const QJsonObject report {
        { u"chrome"_s, int(surfaces.size()) },
        { u"densities"_s, densityList },
        { u"entries"_s, entries },
        { u"failing"_s, failing },
        { u"minimumContrast"_s, minimumContrast },
        { u"minimumInk"_s, minimumInk },
        { u"renders"_s, int(entries.size()) },
        { u"widgets"_s, int(Catalog::items().size()) },
    };
    try {
        AtomicFile::write(chosen.output, JsonWriter::write(report));
    } catch (const std::exception &error) {
        qCWarning(lcSnapshot) << "could not write the report" << chosen.output << error.what();
    }
    out << entries.size() << " renders, " << failing << " failing → " << chosen.output << '\n';
    out.flush();
    return 0;
}

} // namespace Snapshot
