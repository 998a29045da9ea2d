/*
 * Judges whether an update could replace the installation where it stands.
 * InstallLocationFacts::system() gathers what must be known of the machine, and judge() works from
 * those facts and the folder's own contents. Paths are compared as text, so the installation and
 * the temporary folders have their links resolved first. The first obstacle found decides the
 * result, which notice() turns into advice for the user and toString() into a fixed word.
 */
#include "services/updates/UpdateInstallability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    // An empty folder would leave just "/" as the prefix below, and every absolute path would
    // count as inside it.
    if (folder.isEmpty()) {
        return false;
    }
    const QString base = QDir::cleanPath(folder);
    // The added slash keeps /tmpfiles from counting as inside /tmp.
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

// The folder with its links resolved, or as written when it does not exist.
QString resolved(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist, hence the fallback to the
    // cleaned absolute path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// A mount point as mountinfo writes it: space, tab, newline and backslash in octal escapes.
QString unescaped(const QByteArray &field)
{
    QByteArray result;
    for (qsizetype index = 0; index < field.size(); ++index) {
        // A backslash counts as an escape only with three characters after it: "\040" is octal for
        // 32, a space. Three octal digits reach 511, so values that do not fit a byte are left as
        // written.
        if (field[index] == '\\' && index + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(index + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                result.append(char(code));
                index += 3;
                continue;
            }
        }
        result.append(field[index]);
    }
    return QString::fromUtf8(result);
}

// Whether the mount that holds `path` is read-only.
bool onReadOnlyMount(const QString &path, const QByteArray &mountInfo)
{
    // The longest mount point that covers the path decides. With "/" writable and "/opt"
    // read-only, /opt/halvorn is read-only, whichever line comes first. Without a covering line
    // the answer is false.
    QString deepest;
    bool readOnly = false;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field is the mount point and the sixth its options; shorter lines, such as the
        // empty one after the last newline, are skipped.
        if (fields.size() < 6) {
            continue;
        }
        const QString point = unescaped(fields[4]);
        // The root needs its own case, because adding a slash to it gives "//", which begins no
        // cleaned path.
        const bool covers = point == QLatin1String("/") || path == point || path.startsWith(point + QLatin1Char('/'));
        // A later mount on the same point hides the earlier one.
        if (covers && point.size() >= deepest.size()) {
            deepest = point;
            // Splitting at commas matches the option "ro" alone and not a longer option that
            // contains these letters.
            readOnly = fields[5].split(',').contains("ro");
        }
    }
    return readOnly;
}

} // namespace

InstallLocationFacts InstallLocationFacts::system()
{
    InstallLocationFacts facts;
    // Resolved like the path in judge(); if the temporary folder is a link, the unresolved name
    // would never match.
    facts.temporaryFolders.append(resolved(QDir::tempPath()));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        facts.temporaryFolders.append(resolved(runtime));
    }
    facts.removableFolders = { QStringLiteral("/media"), QStringLiteral("/run/media") };
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    // If the file cannot be opened, mountInfo stays empty and no mount is taken for read-only.
    if (mounts.open(QIODevice::ReadOnly)) {
        facts.mountInfo = mounts.readAll();
    }
    facts.sharedFolders = { QStringLiteral("/usr"), QStringLiteral("/usr/local"),
                            QDir::homePath() + QStringLiteral("/.local") };
    facts.writable = [](const QString &folder) {
        // Creating or renaming an entry needs both write and search permission on the folder that
        // holds it.
        return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
    };
    return facts;
}

namespace UpdateInstallabilities {

QString bundleOf(const QString &applicationDirectory)
{
    // Works on the text alone: /opt/halvorn/bin gives /opt/halvorn, and links stay as they are
    // until judge() resolves them.
    return QDir::cleanPath(applicationDirectory + QStringLiteral("/.."));
}

UpdateInstallability judge(const QString &bundle, const InstallLocationFacts &facts)
{
    const QString path = resolved(bundle);
    // Temporary folders come first, so a copy in one that is also mounted read-only is still
    // reported as translocated.
    for (const QString &folder : facts.temporaryFolders) {
        if (isInside(path, folder)) {
            return UpdateInstallability::translocated;
        }
    }
    for (const QString &folder : facts.removableFolders) {
        if (isInside(path, folder)) {
            return UpdateInstallability::diskImage;
        }
    }
    if (onReadOnlyMount(path, facts.mountInfo)) {
        return UpdateInstallability::diskImage;
    }
    // The folder the update is put beside is the one the installation is reached through.
    const QString parent = QFileInfo(QDir::cleanPath(QFileInfo(bundle).absoluteFilePath())).path();
    // If /opt/apps/halvorn is a link to /data/halvorn, /opt/apps must be writable, while the
    // contents are checked in /data/halvorn.
    if (!facts.writable(parent) || !isOwnInstallation(path, facts.sharedFolders)) {
        return UpdateInstallability::readOnlyLocation;
    }
    return UpdateInstallability::ready;
}

bool isOwnInstallation(const QString &bundle, const QStringList &sharedFolders)
{
    for (const QString &shared : sharedFolders) {
        if (QDir::cleanPath(bundle) == QDir::cleanPath(shared)) {
            return false;
        }
    }
    const QDir folder(bundle);
    // Hidden entries and dangling links are listed too, so anything foreign beside bin, lib and
    // share disqualifies the folder. A folder that does not exist lists nothing and fails the test
    // for bin.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList allowed { QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share") };
    if (!entries.contains(QStringLiteral("bin"))) {
        return false;
    }
    for (const QString &entry : entries) {
        if (!allowed.contains(entry)) {
            return false;
        }
    }
    const QStringList programs
        = QDir(folder.filePath(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only the start of each name counts, so halvorn-helper would pass; an empty bin passes too,
    // since all_of holds for an empty list.
    return std::all_of(programs.begin(), programs.end(),
                       [](const QString &name) { return name.startsWith(QLatin1String("halvorn")); });
}

QString notice(UpdateInstallability installability)
{
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // added later without a text.
    switch (installability) {
    case UpdateInstallability::ready:
        return {};
    case UpdateInstallability::diskImage:
        return QStringLiteral("Halvorn is running from removable or read-only media. Copy it to a folder in "
                              "your home folder to keep it up to date.");
    case UpdateInstallability::translocated:
        return QStringLiteral("This copy of Halvorn runs from a temporary folder. Move it to a folder in your "
                              "home folder and open it from there to keep it up to date.");
    case UpdateInstallability::readOnlyLocation:
        return QStringLiteral("Halvorn cannot update itself where it is installed. Update it with the package "
                              "manager that installed it, or install it in a folder of your own.");
    }
    return {};
}

QString toString(UpdateInstallability installability)
{
    // The words repeat the enumerators' spelling, so renaming an enumerator does not change the
    // text unless it is edited here as well.
    switch (installability) {
    case UpdateInstallability::ready:
        return QStringLiteral("ready");
    case UpdateInstallability::diskImage:
        return QStringLiteral("diskImage");
    case UpdateInstallability::translocated:
        return QStringLiteral("translocated");
    case UpdateInstallability::readOnlyLocation:
        return QStringLiteral("readOnlyLocation");
    }
    return {};
}

} // namespace UpdateInstallabilities
