#pragma once

#include "model/common/BuildInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class AudioDeviceAccess;
class QTextStream;
class SymbolCatalog;
enum class UpdateInstallability;

// The evidence run, `--diagnose [--output <dir>]`: read-only facts about the machine and this
// build, and a picture of every window surface, written as diagnostics.json with the pictures
// into one folder and printed. It changes nothing but that folder and never fails loudly.
namespace Diagnostics {

// The folder after the first "--output"; without one (or with "--output" last),
// "Halvorn-Evidence" in this user's private folder, or nothing when there is none.
QString evidenceFolder(const QStringList &arguments);

// The named pictures that are missing, in check order ("Halvorn", "MenuBarIcon"), then
// "symbol:<name>" for each catalog entry whose symbol the catalog of symbols cannot draw.
QStringList missingAssets(const std::function<bool(const QString &picture)> &hasPicture,
                          const SymbolCatalog &symbols);

// "inputs", "outputs", their volume controls and whether each direction's default device is
// one of those listed.
QJsonObject audioFacts(const AudioDeviceAccess &devices);

// One object per background sound preset: its "name", and whether its file is "available" in
// the sounds folder in a form the background sounds play.
QJsonArray soundFacts(const QString &soundsFolder);

// "build", "configuration", "installability" and "updaterVersion" of a build.
QJsonObject updateFacts(const BuildInfo &info, UpdateInstallability installability);

// Runs the evidence run over the process's arguments and prints the report; returns 0.
int run(const QStringList &arguments, QTextStream &out);

} // namespace Diagnostics
