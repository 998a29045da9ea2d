#include "platform/files/FontconfigFiles.h"

#include "model/common/BoundedFile.h"
#include "platform/files/FileHazard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The most read of a settings file, a cache and a font; anything larger is not safe to read.
constexpr qint64 largestSettings = 1024 * 1024;
constexpr qint64 largestCache = 256 * 1024 * 1024;
constexpr qint64 largestFont = 1024LL * 1024 * 1024;
// How far the walk goes: font folders within font folders, entries of font and cache folders in
// all, settings files including each other, and settings files in all.
constexpr int deepestFontFolder = 6;
constexpr int mostEntries = 20000;
constexpr int deepestInclude = 8;
constexpr int mostSettingsFiles = 200;

// What an element of the settings names.
enum class Named
{
    settings,
    fonts,
    caches,
};

// Fontconfig's own settings folder, where it looks for a relative settings file unless the
// environment names others.
const QString systemSettings = QStringLiteral("/etc/fonts");

// A folder that only the system may change: nothing in it was put there by this user.
bool isSystemFolder(const QString &path)
{
    struct stat info
    { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == 0 && info.st_uid != ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Paths as fontconfig may take them with a sysroot: inside it, and as written.
QStringList underSysroot(const QStringList &paths, const QString &sysroot)
{
    if (sysroot.isEmpty()) {
        return paths;
    }
    QStringList result;
    for (const QString &path : paths) {
        if (QDir::isAbsolutePath(path) && !path.startsWith(sysroot + u'/')) {
            result.append(QDir::cleanPath(sysroot + u'/' + path));
        }
        result.append(path);
    }
    return result;
}

class Walk
{
public:
    Walk(const FontconfigFiles::Folders &folders, const FontconfigFiles::Environment &environment)
        : m_folders(folders)
        , m_environment(environment)
    {
    }

    // A settings file, or a folder of them, that fontconfig reads `depth` includes down.
    void settings(const QString &path, int depth)
    {
        if (m_incomplete) {
            return;
        }
        if (depth > deepestInclude) {
            incomplete(path, u"is included more than %1 files deep"_s.arg(deepestInclude));
            return;
        }
        if (!safe(path, largestSettings) || !firstVisit(path)) {
            return;
        }
        if (!FileHazard::isFolder(path)) {
            read(path, depth);
            return;
        }
        QStringList names = FileHazard::names(path);
        std::sort(names.begin(), names.end());
        for (const QString &name : std::as_const(names)) {
            if (!name.endsWith(".conf"_L1)) {
                continue;
            }
            // Fontconfig reads those whose name starts with a digit; the others are only looked at.
            const QString file = path + u'/' + name;
            if (name.front().isDigit()) {
                settings(file, depth);
            } else {
                safe(file, largestSettings);
            }
        }
    }

    // A font folder, scanned with its subfolders.
    void fonts(const QString &folder)
    {
        if (!m_incomplete && FileHazard::isFolder(folder) && !isSystemFolder(folder) && firstVisit(folder)) {
            fontsIn(folder, 0);
        }
    }

    // A folder of caches.
    void caches(const QString &folder)
    {
        if (m_incomplete || !FileHazard::isFolder(folder) || isSystemFolder(folder) || !firstVisit(folder)) {
            return;
        }
        for (const QString &name : FileHazard::names(folder)) {
            if (!spend(folder)) {
                return;
            }
            safe(folder + u'/' + name, largestCache);
        }
    }

    QList<FontconfigFiles::Finding> findings;

private:
    void fontsIn(const QString &folder, int depth)
    {
        for (const QString &name : FileHazard::names(folder)) {
            if (!spend(folder)) {
                return;
            }
            const QString path = folder + u'/' + name;
            if (!FileHazard::isFolder(path)) {
                safe(path, largestFont);
            } else if (depth >= deepestFontFolder) {
                incomplete(path, u"lies deeper in a font folder than is checked"_s);
                return;
            } else if (firstVisit(path)) {
                fontsIn(path, depth + 1);
            }
        }
    }

    // Follows what a settings file names, as fontconfig would.
    void read(const QString &file, int depth)
    {
        if (++m_settingsFiles > mostSettingsFiles) {
            incomplete(file, u"is one settings file more than the %1 that are checked"_s.arg(mostSettingsFiles));
            return;
        }
        const BoundedFile::Result bytes = BoundedFile::read(file, largestSettings);
        if (bytes.refusal == BoundedFile::Refusal::notAFile || bytes.refusal == BoundedFile::Refusal::tooLarge) {
            incomplete(file, u"changed while it was checked"_s);
            return;
        }
        // Nothing fontconfig could read either, or nothing that names anything.
        if (!bytes || bytes.bytes.trimmed().isEmpty()) {
            return;
        }
        QXmlStreamReader xml(bytes.bytes);
        while (!xml.atEnd() && !m_incomplete) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView element = xml.name();
            std::optional<Named> named;
            if (element == "include"_L1) {
                named = Named::settings;
            } else if (element == "dir"_L1 || element == "remap-dir"_L1) {
                named = Named::fonts;
            } else if (element == "cachedir"_L1) {
                named = Named::caches;
            }
            if (!named) {
                continue;
            }
            const QString prefix = xml.attributes().value("prefix"_L1).toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            for (const QString &path : candidates(text, prefix, *named, file)) {
                switch (*named) {
                case Named::settings:
                    settings(path, depth + 1);
                    break;
                case Named::fonts:
                    fonts(path);
                    break;
                case Named::caches:
                    caches(path);
                    break;
                }
            }
        }
        // Past an error, another reader than this one might still find more.
        if (xml.hasError() && !m_incomplete) {
            incomplete(file, u"does not read as XML (line %1: %2)"_s.arg(xml.lineNumber()).arg(xml.errorString()));
        }
    }

    // Where a name in a settings file may lead: fontconfig puts a relative one beside its own
    // settings folder (an include) or the working folder (a folder), and this walk looks beside
    // the naming file too. The text is taken as written and trimmed.
    QStringList candidates(const QString &text, const QString &prefix, Named named, const QString &file) const
    {
        const QString besideFile = QFileInfo(file).absolutePath();
        QStringList bases;
        if (named == Named::settings) {
            bases = m_environment.path.split(u':', Qt::SkipEmptyParts);
            bases << systemSettings << besideFile;
        } else {
            bases << QDir::currentPath() << besideFile;
        }
        const QString xdg = named == Named::settings ? m_folders.configHome
            : named == Named::fonts                  ? m_folders.dataHome
                                                     : m_folders.cacheHome;
        QStringList result;
        QStringList spellings { text };
        if (text.trimmed() != text) {
            spellings.append(text.trimmed());
        }
        for (const QString &name : std::as_const(spellings)) {
            if (name.isEmpty()) {
                continue;
            }
            if (prefix == "xdg"_L1) {
                result.append(xdg + u'/' + name);
            } else if (prefix == "relative"_L1) {
                result.append(besideFile + u'/' + name);
            } else if (name.startsWith(u'~')) {
                result.append(m_folders.home + name.mid(1));
            } else if (QDir::isAbsolutePath(name)) {
                result.append(name);
            } else {
                for (const QString &base : std::as_const(bases)) {
                    result.append(base + u'/' + name);
                }
            }
        }
        return underSysroot(result, m_environment.sysroot);
    }

    // Whether the file may be read; a finding when it may not.
    bool safe(const QString &path, qint64 largest)
    {
        const QString why = FileHazard::of(path, largest);
        if (why.isEmpty()) {
            return true;
        }
        findings.append({ path, why });
        return false;
    }

    // Whether the file or folder is there and was not walked before: a folder that holds a link
    // to itself, or settings that include each other, are walked once.
    bool firstVisit(const QString &path)
    {
        struct stat info
        { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            return false;
        }
        const std::pair<quint64, quint64> identity { quint64(info.st_dev), quint64(info.st_ino) };
        if (m_visited.contains(identity)) {
            return false;
        }
        m_visited.insert(identity);
        return true;
    }

    // Counts an entry of a folder; false once there were too many to check.
    bool spend(const QString &folder)
    {
        if (++m_entries <= mostEntries) {
            return true;
        }
        incomplete(folder, u"holds more files than are checked (%1 in all)"_s.arg(mostEntries));
        return false;
    }

    // What was not checked: the user's files are left aside whatever else there is, so the walk
    // ends.
    void incomplete(const QString &path, const QString &why)
    {
        if (!m_incomplete) {
            m_incomplete = true;
            findings.append({ path, u"could not be checked: it "_s + why });
        }
    }

    const FontconfigFiles::Folders &m_folders;
    const FontconfigFiles::Environment &m_environment;
    QSet<std::pair<quint64, quint64>> m_visited;
    int m_entries = 0;
    int m_settingsFiles = 0;
    bool m_incomplete = false;
};

} // namespace

namespace FontconfigFiles {

Environment Environment::current()
{
    return { qEnvironmentVariable("FONTCONFIG_FILE"), qEnvironmentVariable("FONTCONFIG_PATH"),
             qEnvironmentVariable("FONTCONFIG_SYSROOT") };
}

QList<Finding> unsafe(const Folders &folders, const Environment &environment)
{
    Walk walk(folders, environment);
    // As fontconfig's own settings name the user's.
    walk.settings(folders.configHome + u"/fontconfig/conf.d"_s, 0);
    walk.settings(folders.configHome + u"/fontconfig/fonts.conf"_s, 0);
    walk.settings(folders.home + u"/.fonts.conf.d"_s, 0);
    walk.settings(folders.home + u"/.fonts.conf"_s, 0);
    walk.caches(folders.cacheHome + u"/fontconfig"_s);
    walk.caches(folders.home + u"/.fontconfig"_s);
    walk.fonts(folders.dataHome + u"/fonts"_s);
    walk.fonts(folders.home + u"/.fonts"_s);
    return walk.findings;
}

QList<Finding> unsafeNamed(const Folders &folders, const Environment &environment)
{
    if (environment.isEmpty()) {
        return {};
    }
    // Where fontconfig looks for its settings file: from the home folder for "~", else in the
    // folders the environment names or its own.
    const QString name = environment.file.isEmpty() ? u"fonts.conf"_s : environment.file;
    QStringList roots;
    if (name.startsWith(u'~')) {
        roots.append(folders.home + name.mid(1));
    } else if (QDir::isAbsolutePath(name)) {
        roots.append(name);
    } else {
        QStringList bases = environment.path.split(u':', Qt::SkipEmptyParts);
        if (bases.isEmpty()) {
            bases.append(systemSettings);
        }
        for (const QString &base : std::as_const(bases)) {
            roots.append(base + u'/' + name);
        }
    }
    Walk walk(folders, environment);
    for (const QString &root : underSysroot(roots, environment.sysroot)) {
        walk.settings(root, 0);
    }
    return walk.findings;
}

} // namespace FontconfigFiles
