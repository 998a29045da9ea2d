#pragma once

#include "model/diagnostics/Ink.h"
#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class AppStore;
class EmptyCredentialStore;
class QTextStream;
struct DockWidget;

// The rendering check: every widget kind's tile in dark and light at each density and every
// window surface in dark and light at density 1, drawn offscreen at a fixed instant, measured for
// ink and contrast, reported as "Halvorn-Snapshot.json" with one summary line. It never fails
// loudly: what cannot be written is skipped.
namespace Snapshot {

// 2026-09-10 16:09:00 UTC, the instant every render shows.
constexpr qint64 fixedInstant = 1'789'056'540;

// The grey behind what a render leaves clear, as a white level.
constexpr double tileBackground(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? 0.13 : 0.88;
}
constexpr double surfaceBackground(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? 0.11 : 0.95;
}

struct Options
{
    QString output;
    std::optional<QString> images;
    QList<double> densities;
};

// The switches "--output <file>", "--snapshot-images <folder>" and "--snapshot-densities <list>";
// a switch's value is the argument after its first occurrence.
Options options(const QStringList &arguments);

// The comma-separated densities in order, duplicates kept; a piece that is not a number, or not
// above 0 and at most 8, is dropped. With none left: 0.5, 1 and 1.6.
QList<double> densities(const QString &list);

// The shortest decimal that reads back as the density, whole numbers with ".0": "2.0", "0.75".
QString densityText(double density);

// The messages of a render, each starting with "at <density> pixels per point, " when the
// density is not 1.
QStringList failures(const InkReport &report, const QString &family, double floor, bool scrolls,
                     double density);

// The image file of a tile render, "<kind>-<dark|light>.png" with "@<density>x" before the
// extension when the density is not 1, and of a surface render, always drawn at density 1,
// "chrome-<name>-<dark|light>.png".
QString imageName(const QString &kind, ColorScheme scheme, double density);
QString surfaceImageName(const QString &surface, ColorScheme scheme);

// Where the report goes without "--output": the user's runtime folder when it is private, else
// the temporary directory itself. Nothing is created by asking.
QString defaultReportPath();

// The report as pretty JSON with sorted keys, replacing the file at once without following a
// link planted at its name; failures are skipped.
void writeReport(const QString &path, const QJsonObject &report);

// Runs the check over the arguments and prints the summary line; always returns 0.
int run(const QStringList &arguments, QTextStream &out);

// Writes the capture flattened onto opaque grey of the white level as a PNG file, replacing
// the file at once; failures are skipped.
void write(const QImage &capture, double whiteLevel, const QString &path);

// What every render of the check draws from: a diagnostic store on the default configuration, in
// a scratch folder that goes with it and without the keyring, that has read the running apps and
// taken one system sample, with its clock frozen at the fixed instant. Nothing else is loaded into
// it: its calendars, weather and connected widgets show what a store that never ran shows.
class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    AppStore &store() { return *m_store; }
    QDateTime instant() const;

    // Adds a widget of the kind to the active profile, hands it to `use` and removes it again.
    // When the profile holds no widget after the add, `use` is not called; returns whether it was.
    bool withWidget(const QString &kind, const std::function<void(const DockWidget &)> &use);

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<EmptyCredentialStore> m_credentials;
    std::unique_ptr<AppStore> m_store;
};

} // namespace Snapshot
