/*
 * Finds a user folder by first test-reading the desktop's list under a size limit, then choosing
 * who answers. If the list is acceptable or missing, Qt is asked; if it is refused, a fixed name
 * under the home folder is used.
 */
#include "model/common/DesktopFolders.h"

#include "model/common/BoundedFile.h"
#include "model/common/ModelLog.h"

#include <QDir>
#include <atomic>

namespace DesktopFolders {

namespace {

// Qt's own folder for each place when the list names none.
QString defaultName(QStandardPaths::StandardLocation place)
{
    switch (place) {
    case QStandardPaths::DesktopLocation:
        return QStringLiteral("Desktop");
    case QStandardPaths::DocumentsLocation:
        return QStringLiteral("Documents");
    case QStandardPaths::DownloadLocation:
        return QStringLiteral("Downloads");
    case QStandardPaths::MusicLocation:
        return QStringLiteral("Music");
    case QStandardPaths::PicturesLocation:
        return QStringLiteral("Pictures");
    case QStandardPaths::MoviesLocation:
        return QStringLiteral("Videos");
    default:
        return {};
    }
}

} // namespace

QString listFile()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset, so the path never depends on the current directory.
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome + QStringLiteral("/user-dirs.dirs");
}

QString location(QStandardPaths::StandardLocation place)
{
    const QString list = listFile();
    // The bytes themselves go unused; only the outcome of the read counts. A list of 65536 bytes
    // passes, one of 65537 is refused.
    const BoundedFile::Result file = BoundedFile::read(list, largestList);
    // Missing, or a small regular file: what Qt reads of it is what the desktop says.
    if (file || file.refusal == BoundedFile::Refusal::missing) {
        return QStandardPaths::writableLocation(place);
    }
    static std::atomic<bool> told { false };
    // `exchange` returns the old value in one atomic step, so of several threads arriving together
    // just one logs the warning.
    if (!told.exchange(true)) {
        qCWarning(lcModel).noquote() << "The list of your folders," << list
                                     << "is not a regular file of at most" << largestList
                                     << "bytes, so the usual folders in your home folder are used;"
                                     << "the list itself is left as it is.";
    }
    const QString name = defaultName(place);
    // A place without a fixed name still goes to Qt.
    return name.isEmpty() ? QStandardPaths::writableLocation(place) : QDir::homePath() + u'/' + name;
}

} // namespace DesktopFolders
