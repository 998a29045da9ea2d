#pragma once

#include "model/Ink.h"
#include "platform/ColorSchemePreference.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

// The rendering check: every widget kind's tile in dark and light at each density, and every
// window surface in dark and light, drawn offscreen at a fixed instant, measured for ink and
// contrast, reported as "Halvorn-Snapshot.json" with one summary line. It never fails loudly:
// what cannot be written is skipped.
namespace Snapshot {

// 2026-09-10 16:09:00 UTC, the instant every render shows.
constexpr qint64 fixedInstant = 1'789'056'540;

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

// The messages of a tile render, each starting with "at <density> pixels per point, " when the
// density is not 1.
QStringList tileFailures(const InkReport &report, const QString &family, double density);

// The image file of a tile render: "<kind>-<dark|light>.png", with "@<density>x" before the
// extension when the density is not 1.
QString imageName(const QString &kind, ColorScheme scheme, double density);

// Where the report goes without "--output": in the user's runtime folder, else in a folder of
// the temporary directory that only this user owns.
QString defaultReportPath();

// Runs the check over the arguments and prints the summary line; always returns 0.
int run(const QStringList &arguments, QTextStream &out);

// Writes the capture flattened onto opaque grey of the white level as a PNG file, replacing
// the file at once; failures are skipped.
void write(const QImage &capture, double whiteLevel, const QString &path);

} // namespace Snapshot
