/*
 * Derives the program's paths from two strings, the configuration file and the data folder.
 * `standard` and `inFolder` fill these in, and the member functions join fixed names to one or the
 * other.
 */
#include "model/common/DataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Build settings: the data folder's name, and a folder that replaces the data folder for the
// configuration file (empty when none).
const char *const dataDirectoryName = HALVORN_DATA_DIRECTORY_NAME;
const char *const phaseDataDirectory = HALVORN_PHASE_DATA_DIRECTORY;

} // namespace

QString DataPaths::configurationFolder() const
{
    // A relative `configFile` is resolved against the current directory at the time of the call.
    return QFileInfo(configFile).absolutePath();
}

QString DataPaths::windowRecoveryFile() const
{
    return QDir(configurationFolder()).filePath(QString::fromLatin1(windowRecoveryFileName));
}

QString DataPaths::voiceMemosFolder() const
{
    return QDir(configurationFolder()).filePath(QString::fromLatin1(voiceMemosFolderName));
}

QString DataPaths::webProfileFolder() const
{
    return QDir(dataFolder).filePath(QString::fromLatin1(webProfileFolderName));
}

DataPaths DataPaths::standard()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1Char('/') + QString::fromUtf8(dataDirectoryName);
    const QString phase = QString::fromUtf8(phaseDataDirectory);
    // The phase folder moves only the configuration file and what is derived from it; `dataFolder`
    // stays `data` either way, so the web profile doesn't move.
    const QString folder = phase.isEmpty() ? data : phase;
    return DataPaths { QDir(folder).filePath(QString::fromLatin1(configFileName)), data };
}

DataPaths DataPaths::inFolder(const QString &folder)
{
    return DataPaths { QDir(folder).filePath(QString::fromLatin1(configFileName)), folder };
}
