/*
 * Gathers facts about the build, the machine and the catalog, has the evidence pictures drawn, and
 * joins both in one JSON report. run() drives it: choose and make the folder, open the evidence
 * store, collect the facts, render, encode, then write to the file and the stream. Trouble with
 * the folder, the encoding or the report file is logged, a failed picture becomes a line in the
 * report, and run() returns 0 in these cases as well.
 */
#include "ui/diagnostics/EvidenceRun.h"

#include "model/audio/SoundPreset.h"
#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetGroup.h"
#include "model/common/AtomicFile.h"
#include "model/common/DataPaths.h"
#include "model/common/JsonWriter.h"
#include "platform/PrivateBase.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/SystemAudioDevices.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "services/updates/UpdateConfiguration.h"
#include "services/updates/UpdateInstallability.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/diagnostics/EvidenceRenders.h"
#include "ui/diagnostics/EvidenceStore.h"
#include "ui/shell/MenuSymbolIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QSysInfo>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Diagnostics {

namespace {

const QString folderName = u"Halvorn-Evidence"_s;
const QString reportName = u"diagnostics.json"_s;
const QString fixtureNotice
    = u"provider and fixture renders use synthetic or disconnected states; no live account certification"_s;

// The picture the desktop entry names and the status item's symbol, by the names reported.
const QString productPicture = u"Halvorn"_s;
const QString statusPicture = u"MenuBarIcon"_s;

// Takes the value only if it is already a string: a missing key or a number gives `otherwise`,
// with no conversion. An empty string counts as present and is returned as it is.
QString stringOr(const BuildInfo &info, QLatin1StringView key, const QString &otherwise)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : otherwise;
}

// Answers for the two names missingAssets asks about. Any name but the product picture is taken to
// mean the status symbol, so a third picture would need its own case.
bool hasPicture(const QString &name)
{
    if (name == productPicture) {
        // The program carries its own picture and draws it whatever icon theme the desktop has.
        return Theme::hasAppPicture();
    }
    return SymbolCatalog::shared().contains(MenuSymbolIcon::statusSymbol);
}

// The sound server's devices, once its connection settled; a server that does not answer
// within its own connection limit counts as none.
QJsonObject machineAudio()
{
    const std::shared_ptr<SoundServer> server = SoundServerModule::shared(SoundServer::Mirror::devices);
    // A second longer than the server's own limit, so that its attempt can settle by itself before
    // this wait gives up.
    const QDeadlineTimer deadline(SoundServer::connectLimit + 1s);
    // The state is looked at again after every wake-up, since a change need not mean that
    // connecting is over. A server that has already settled skips the wait.
    while (server->state() == SoundServer::State::connecting && !deadline.hasExpired()) {
        // A new loop each round: as the context of both the connection and the timer it takes them
        // with it, so no late timer quits a later round.
        QEventLoop loop;
        QObject::connect(server.get(), &SoundServer::stateChanged, &loop, &QEventLoop::quit);
        // Rounded up, so that a remainder of 0.4 ms waits 1 ms; rounded down to 0 it would spin
        // until the deadline.
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()),
                           &loop, &QEventLoop::quit);
        loop.exec();
    }
    const SystemAudioDevices devices(server);
    return audioFacts(devices);
}

// Without readings the list is empty and the count 0, so the report has the same keys on every
// machine.
QJsonObject temperatureFacts()
{
    QJsonArray celsius;
    const QList<double> readings = SystemTemperature::read(u"/sys"_s);
    for (const double reading : readings) {
        celsius.append(reading);
    }
    return QJsonObject { { u"celsius"_s, celsius }, { u"sensorCount"_s, int(readings.size()) } };
}

QJsonArray referenceGroups()
{
    QJsonArray groups;
    for (const WidgetGroup &group : Catalog::groups()) {
        groups.append(QJsonObject { { u"category"_s, group.name }, { u"count"_s, int(group.kinds.size()) } });
    }
    return groups;
}

} // namespace

// The argument after the first "--output" wins, taken as it stands. When the option is absent or
// comes last, the folder lies under the private base; without a base the answer is empty, and
// run() then writes no files but still prints the report.
QString evidenceFolder(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(u"--output"_s);
    if (at >= 0 && at + 1 < arguments.size()) {
        return arguments.at(at + 1);
    }
    // Never a shared temporary folder: a folder planted there by someone else would steer the
    // writes.
    const std::optional<QString> base = PrivateBase::folder();
    return base ? QDir(*base).filePath(folderName) : QString();
}

// Lists the missing pictures first, then the missing symbols in catalog order; a symbol two
// entries share is listed twice. The parameter hides the function of the same name above, so the
// caller decides what counts as present.
QStringList missingAssets(const std::function<bool(const QString &picture)> &hasPicture,
                          const SymbolCatalog &symbols)
{
    QStringList missing;
    for (const QString &picture : { productPicture, statusPicture }) {
        if (!hasPicture(picture)) {
            missing.append(picture);
        }
    }
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (!symbols.contains(definition.symbol)) {
            missing.append(u"symbol:"_s + definition.symbol);
        }
    }
    return missing;
}

// Goes through the inputs, then the outputs, with the same steps. With two inputs, one of them the
// default and one with a writable volume, it reports inputs 2, inputVolumeControls 1 and
// selectedInputPresent true.
QJsonObject audioFacts(const AudioDeviceAccess &devices)
{
    QJsonObject facts;
    for (const bool input : { true, false }) {
        const QList<AudioEndpoint> endpoints = devices.endpoints(input);
        const quint32 selected = devices.defaultDevice(input);
        const bool present
            = std::any_of(endpoints.cbegin(), endpoints.cend(), [selected](const AudioEndpoint &device) {
                  // 0 stands for no default device, so it must not match an endpoint. A default
                  // that is not in the list counts as absent too.
                  return selected != 0 && device.id == selected;
              });
        const auto controls
            = std::count_if(endpoints.cbegin(), endpoints.cend(),
                            [](const AudioEndpoint &device) { return device.volumeWritable; });
        facts.insert(input ? u"inputs"_s : u"outputs"_s, int(endpoints.size()));
        facts.insert(input ? u"inputVolumeControls"_s : u"outputVolumeControls"_s, int(controls));
        facts.insert(input ? u"selectedInputPresent"_s : u"selectedOutputPresent"_s, present);
    }
    return facts;
}

// Each preset gets an entry whether or not its file is installed; an empty path from installedFile
// means it is not.
QJsonArray soundFacts(const QString &soundsFolder)
{
    QJsonArray sounds;
    for (const SoundPreset &preset : SoundPreset::all()) {
        sounds.append(QJsonObject {
            { u"available"_s, !BackgroundSounds::installedFile(soundsFolder, preset.file).isEmpty() },
            { u"name"_s, preset.name },
        });
    }
    return sounds;
}

// A build without a version string reports "not embedded" for the updater, while a missing build
// number stays an empty string.
QJsonObject updateFacts(const BuildInfo &info, UpdateInstallability installability)
{
    const QString version = stringOr(info, BuildInfoKey::shortVersion, QString());
    return QJsonObject {
        { u"build"_s, stringOr(info, BuildInfoKey::buildNumber, QString()) },
        { u"configuration"_s, UpdateConfiguration::describe(info) },
        { u"installability"_s, UpdateInstallabilities::toString(installability) },
        // The updater is part of the program itself, so it carries the program's version.
        { u"updaterVersion"_s, version.isEmpty() ? u"not embedded"_s : version },
    };
}

int run(const QStringList &arguments, QTextStream &out)
{
    const QString folder = evidenceFolder(arguments);
    if (!folder.isEmpty()) {
        try {
            // 0700 leaves the folder to its owner alone.
            AtomicFile::makeFolders(folder, 0700);
        } catch (const IoError &error) {
            // Each picture and the report then say so themselves.
            qCWarning(lcDiagnostics) << "could not make" << folder << error.message();
        }
    }

    // Has to live to the end of the run, as `store` below is only a reference obtained from it.
    const EvidenceStore evidence;
    AppStore &store = evidence.store();
    // Read once, so that the memory, processor and disk figures come from the same moment.
    const MetricsSnapshot sample = store.system().snapshot();
    const BuildInfo &build = BuildInfoReader::thisBuild();

    // assetNames is the number of pictures missingAssets asks for, so it has to change along with
    // that list.
    QJsonObject report {
        { u"version"_s, stringOr(build, BuildInfoKey::shortVersion, u"development"_s) },
        { u"catalogEntries"_s, int(Catalog::items().size()) },
        { u"assetNames"_s, 2 },
        { u"missingAssets"_s,
          QJsonArray::fromStringList(missingAssets(hasPicture, SymbolCatalog::shared())) },
        { u"platform"_s, QSysInfo::prettyProductName() },
        { u"memoryBytes"_s, sample.memoryTotal },
        { u"cpu"_s, sample.cpu },
        { u"diskFree"_s, sample.diskFree },
    };
    report.insert(u"updates"_s,
                  updateFacts(build,
                              UpdateInstallabilities::judge(
                                  UpdateInstallabilities::bundleOf(QCoreApplication::applicationDirPath()),
                                  InstallLocationFacts::system())));
    // Can hold the run up to about a second past the connection limit, with events still handled
    // meanwhile.
    report.insert(u"audioHardwareReadOnly"_s, machineAudio());
    report.insert(u"temperatureHardwareReadOnly"_s, temperatureFacts());
    report.insert(u"originalMacOSSounds"_s,
                  soundFacts(QDir(DataPaths::standard().dataFolder).filePath(u"Sounds"_s)));

    // An empty or unusable folder does not stop the rendering: the lines then carry the failures
    // into the report.
    const EvidenceLines lines = renderEvidence(store, rendererInto(folder));
    report.insert(u"rendering"_s, QJsonArray::fromStringList(lines.core));
    report.insert(u"additionalNativeRenders"_s, QJsonArray::fromStringList(lines.additional));
    report.insert(u"fixtureNotice"_s, fixtureNotice);
    report.insert(u"referenceGroups"_s, referenceGroups());

    QByteArray bytes;
    try {
        bytes = JsonWriter::write(report);
    } catch (const EncodingError &error) {
        qCWarning(lcDiagnostics) << "could not write the evidence report" << error.what();
        // Without bytes there is nothing to write or print, so the run ends here.
        return 0;
    }
    // A failure in this step is only logged; the stream below still gets the whole report.
    if (!folder.isEmpty()) {
        try {
            AtomicFile::write(QDir(folder).filePath(reportName), bytes);
        } catch (const IoError &error) {
            qCWarning(lcDiagnostics) << "could not write the evidence report" << error.message();
        }
    }
    out << QString::fromUtf8(bytes) << '\n';
    // The stream buffers its text, so this pushes the report out before the caller goes on.
    out.flush();
    return 0;
}

} // namespace Diagnostics
