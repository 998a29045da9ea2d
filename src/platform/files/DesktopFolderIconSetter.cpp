/*
 * Sets, clears and reads a folder's custom icon in two places: the GIO attribute, through a child
 * process running the GIO tool, and the Icon= line of the folder's .directory file. Setting
 * handles .directory first and goes on to the attribute only when that succeeded; reading asks
 * .directory first and the attribute only when no usable path was found. Both are coroutines that
 * copy the members they need before their first wait, since the object may be destroyed meanwhile.
 * The file work before that wait runs at once on the calling thread.
 */
#include "platform/files/DesktopFolderIconSetter.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <memory>
#include <qcoro/qcoroprocess.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString attribute = u"metadata::custom-icon"_s;
const QByteArray directoryGroup = "[Desktop Entry]";

// The attribute set or unset through the GIO tool, so that a metadata daemon that hangs holds up
// a child process we can kill rather than a thread of ours.
QCoro::Task<FolderIconSetter::Outcome> setAttribute(QString gio, std::chrono::milliseconds wait,
                                                    QString folder, std::optional<QString> icon)
{
    using Outcome = FolderIconSetter::Outcome;
    // Looked up on PATH for each call. A missing tool counts as no metadata service, which set()
    // accepts as success on Plasma.
    const QString program = QStandardPaths::findExecutable(gio);
    if (program.isEmpty()) {
        co_return Outcome::noMetadataService;
    }
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its messages are read below.
    environment.insert(u"LC_ALL"_s, u"C"_s);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    const QStringList arguments = icon
        ? QStringList { u"set"_s,
                        u"-t"_s,
                        u"string"_s,
                        u"--"_s,
                        folder,
                        attribute,
                        QUrl::fromLocalFile(*icon).toString(QUrl::FullyEncoded) }
        : QStringList { u"set"_s, u"-t"_s, u"unset"_s, u"--"_s, folder, attribute };
    process->start(program, arguments);
    bool finished = co_await qCoro(*process).waitForStarted(wait);
    // A quick child may already have ended here, and waiting for the finish of a process that is
    // no longer running reports failure. Each wait has the full limit, so the default of 10
    // seconds can add up to 20.
    if (finished && process->state() != QProcess::NotRunning) {
        finished = co_await qCoro(*process).waitForFinished(wait);
    }
    if (!finished) {
        qCWarning(lcPlatform) << "the GIO tool did not answer in time; the metadata service may hang";
        process->kill();
        // Reaps the killed child before the QProcess is destroyed. This wait blocks the thread,
        // hence its limit of one second.
        process->waitForFinished(1000);
        co_return Outcome::noMetadataService;
    }
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0) {
        co_return Outcome::done;
    }
    const QByteArray said = process->readAllStandardError();
    qCInfo(lcPlatform) << "the GIO tool refused a folder icon:" << said.trimmed();
    // Matching this text relies on the C locale set above. The distinction matters to set(): on
    // Plasma a missing service is forgiven, a refusal is not.
    co_return said.contains("not supported") ? Outcome::noMetadataService : Outcome::refused;
}

// The attribute's value as the GIO tool reports it; none when it has none or does not answer.
QCoro::Task<std::optional<QString>> readAttribute(QString gio, std::chrono::milliseconds wait, QString folder)
{
    const QString program = QStandardPaths::findExecutable(gio);
    if (program.isEmpty()) {
        co_return std::nullopt;
    }
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program, { u"info"_s, u"-a"_s, attribute, u"--"_s, folder });
    bool finished = co_await qCoro(*process).waitForStarted(wait);
    if (finished && process->state() != QProcess::NotRunning) {
        finished = co_await qCoro(*process).waitForFinished(wait);
    }
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        co_return std::nullopt;
    }
    const QString prefix = attribute + u':';
    for (const QString &line : QString::fromUtf8(process->readAllStandardOutput()).split(u'\n')) {
        if (line.trimmed().startsWith(prefix)) {
            co_return line.trimmed().mid(prefix.size()).trimmed();
        }
    }
    co_return std::nullopt;
}

// The folder's ".directory", read without following a link and within its limit. None when it
// is absent.
struct DirectoryFile
{
    // Unset both when the file is absent and when it was refused; `refusal` tells the two apart.
    // An empty file gives empty bytes, not none.
    std::optional<QByteArray> bytes;
    FolderIconSetter::Outcome refusal = FolderIconSetter::Outcome::done;
};

// A missing file is a normal answer with outcome done. One that cannot be read gives refused, and
// every other refusal gives settingsFileRefused.
DirectoryFile readDirectoryFile(const QString &path)
{
    const BoundedFile::Result read
        = BoundedFile::read(path, DesktopFolderIconSetter::largestDirectoryFile, BoundedFile::Links::refuse);
    if (read) {
        return { read.bytes, FolderIconSetter::Outcome::done };
    }
    if (read.refusal == BoundedFile::Refusal::missing) {
        return {};
    }
    qCInfo(lcPlatform).noquote() << "A folder's settings were left alone:"
                                 << BoundedFile::reason(read, u"its .directory"_s);
    return { std::nullopt,
             read.refusal == BoundedFile::Refusal::unreadable
                 ? FolderIconSetter::Outcome::refused
                 : FolderIconSetter::Outcome::settingsFileRefused };
}

} // namespace

std::unique_ptr<FolderIconSetter> FolderIconSetter::forCurrentDesktop()
{
    // The variable is a list separated by colons: "ubuntu:GNOME" gives two names. When it is unset
    // the list is empty and the setter does not act as on Plasma.
    return std::make_unique<DesktopFolderIconSetter>(
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts));
}

DesktopFolderIconSetter::DesktopFolderIconSetter(QStringList desktops, QString gio,
                                                 std::chrono::milliseconds wait)
    : m_plasma(desktops.contains(u"KDE"_s, Qt::CaseInsensitive))
    , m_gio(std::move(gio))
    , m_wait(wait)
{
}

QCoro::Task<FolderIconSetter::Outcome> DesktopFolderIconSetter::set(QString folder,
                                                                    std::optional<QString> icon)
{
    // Copied before the wait: this object may be gone when it ends.
    const bool plasma = m_plasma;
    const QString gio = m_gio;
    const std::chrono::milliseconds wait = m_wait;
    // exists() follows links and is false for a dangling one, so links are asked for separately.
    // Such a .directory then reaches writeDirectoryFile(), which refuses it instead of passing it
    // over.
    const bool hasDirectoryFile = QFileInfo::exists(QDir(folder).filePath(u".directory"_s))
        || QFileInfo(QDir(folder).filePath(u".directory"_s)).isSymLink();
    // Dolphin's key is written on Plasma, and cleared wherever it is found.
    if (plasma || (!icon && hasDirectoryFile)) {
        // A failure here ends the call before the attribute is touched.
        if (const Outcome written = writeDirectoryFile(folder, icon); written != Outcome::done) {
            co_return written;
        }
    }
    const Outcome metadata = co_await setAttribute(gio, wait, folder, icon);
    // Plasma's file manager does not need the metadata service.
    if (plasma && metadata == Outcome::noMetadataService) {
        co_return Outcome::done;
    }
    co_return metadata;
}

QCoro::Task<std::optional<QString>> DesktopFolderIconSetter::customIcon(QString folder)
{
    const QString gio = m_gio;
    const std::chrono::milliseconds wait = m_wait;
    // A .directory that was refused is treated like an absent one here: the attribute is still
    // asked.
    const DirectoryFile directory = readDirectoryFile(QDir(folder).filePath(u".directory"_s));
    if (directory.bytes) {
        for (const QByteArray &line : directory.bytes->split('\n')) {
            // Only an absolute path counts. An icon theme name such as Icon=folder-blue is passed
            // over, as the caller expects a file.
            if (line.startsWith("Icon=") && line.mid(5).startsWith('/')) {
                co_return QString::fromUtf8(line.mid(5).trimmed());
            }
        }
    }
    const std::optional<QString> uri = co_await readAttribute(gio, wait, folder);
    if (!uri) {
        co_return std::nullopt;
    }
    const QUrl url(*uri);
    if (!url.isLocalFile()) {
        co_return std::nullopt;
    }
    co_return url.toLocalFile();
}

FolderIconSetter::Outcome DesktopFolderIconSetter::writeDirectoryFile(const QString &folder,
                                                                      const std::optional<QString> &icon)
{
    const QString path = QDir(folder).filePath(u".directory"_s);
    const DirectoryFile read = readDirectoryFile(path);
    if (read.refusal != Outcome::done) {
        return read.refusal;
    }
    const std::optional<QByteArray> &old = read.bytes;
    // No file and no icon to write: nothing is created.
    if (!old && !icon) {
        return Outcome::done;
    }
    QList<QByteArray> lines = old ? old->split('\n') : QList<QByteArray>();
    // A final newline leaves an empty last element after the split: "a\n" gives "a" and "". It is
    // dropped because the write below adds the newline again.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    // Our key lives in the [Desktop Entry] group; every other line stays as it was.
    qsizetype group = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            if (group >= 0) {
                end = i;
                break;
            }
            if (line == directoryGroup) {
                group = i;
            }
        }
    }
    if (group >= 0) {
        // Goes backwards so that a removal does not shift lines still to be looked at. Duplicates
        // all go, while keys such as Icon[de]= stay.
        for (qsizetype i = end - 1; i > group; --i) {
            const QByteArray line = lines.at(i).trimmed();
            if (line.startsWith("Icon=") || line.startsWith("Icon ") || line.startsWith("Icon\t")) {
                lines.removeAt(i);
                --end;
            }
        }
    }
    if (icon) {
        const QByteArray entry = "Icon=" + icon->toUtf8();
        if (group < 0) {
            lines.prepend(directoryGroup);
            lines.insert(1, entry);
            // The blank line separates the new group from what followed; a file that had no lines
            // gets none.
            if (lines.size() > 2) {
                lines.insert(2, QByteArray());
            }
        } else {
            lines.insert(group + 1, entry);
        }
    }
    // Can stay true only when the icon is taken off, since a new Icon= line clears it.
    bool onlyHeading = true;
    for (const QByteArray &line : std::as_const(lines)) {
        if (!line.trimmed().isEmpty() && line.trimmed() != directoryGroup) {
            onlyHeading = false;
        }
    }
    try {
        if (onlyHeading) {
            // A file that someone else has removed meanwhile counts as done.
            return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT ? Outcome::done
                                                                                         : Outcome::refused;
        }
        struct stat info
        { };
        // The write replaces the file, so the old permission bits are carried over: a file of mode
        // 0600 stays 0600. A new one gets 0644.
        const unsigned mode
            = ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0644;
        AtomicFile::write(path, lines.join('\n') + '\n', AtomicFile::Sync::none, mode);
        return Outcome::done;
    } catch (const IoError &failure) {
        qCInfo(lcPlatform) << "could not write .directory:" << failure.message();
        return Outcome::refused;
    }
}
