/*
 * Finds desktop entry files in application folders and holds the keys of their main group. read()
 * loads a file through the bounded reader and passes its bytes to parse(), which stores the values
 * that isTrue() and isShownOn() later judge. applicationFolders() returns folders in order of
 * precedence, and firstInstalled() depends on that order to let a user's entry override the
 * system's. list() walks a single folder tree and goes by file names alone, so what it returns
 * still has to be read to learn whether it is an entry.
 */
#include "platform/files/DesktopEntry.h"

#include "model/common/BoundedFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Works on bytes and decodes at the end. This is sound because no byte of a multi-byte UTF-8
// character can equal a backslash.
QString unescape(QByteArrayView raw)
{
    QByteArray text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash at the very end has no partner and is kept; the test also keeps raw[i + 1]
        // in range.
        if (c != '\\' || i + 1 == raw.size()) {
            text += c;
            continue;
        }
        const char next = raw[i + 1];
        switch (next) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // Unknown escapes (such as "\;" in lists) stay as written.
            text += c;
            text += next;
            break;
        }
        // Steps over the second character so it cannot start another escape: two backslashes
        // followed by "n" become one backslash and "n", not a line break.
        ++i;
    }
    return QString::fromUtf8(text);
}

bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result points into the caller's bytes, which must outlive it. A carriage return is dropped
// only at the end, where CRLF line ends leave one.
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && (isBlank(text.back()) || text.back() == '\r')) {
        text.chop(1);
    }
    return text;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    // Through the bounded reader, so that a pipe that happens to carry the name cannot stall
    // the scan.
    const BoundedFile::Result file = BoundedFile::read(path, maximumFileSize);
    if (!file) {
        return std::nullopt;
    }
    return parse(file.bytes);
}

std::optional<DesktopEntry> DesktopEntry::parse(QByteArrayView text)
{
    DesktopEntry entry;
    bool inGroup = false;
    bool seenGroup = false;
    qsizetype start = 0;
    // start always moves past the line just read, so the loop ends: for "a\nb", three bytes long,
    // it goes 0, 2, 4. A text ending in a newline yields one last empty line, which is skipped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        const QByteArrayView line = trimmedBlanks(text.sliced(start, end - start));
        start = end + 1;

        if (line.isEmpty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (inGroup) {
                // The group ends at the next header; later groups are actions and such.
                break;
            }
            if (line == "[Desktop Entry]") {
                inGroup = true;
                seenGroup = true;
            }
            continue;
        }
        if (!inGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Catches both a missing "=" (-1) and an empty key (0). Only the first "=" splits the
        // line, so "Exec=env A=1 viewer" keeps "env A=1 viewer" as its value.
        if (equals <= 0) {
            continue;
        }
        const QByteArrayView key = trimmedBlanks(line.first(equals));
        if (key.isEmpty() || !std::all_of(key.begin(), key.end(), isKeyCharacter)) {
            // Localized keys ("Name[fr]") and malformed lines.
            continue;
        }
        const QString name = QString::fromLatin1(key);
        // The first of repeated keys wins.
        if (!entry.m_values.contains(name)) {
            // Blanks are trimmed before escapes are undone, so a space written as "\s" at either
            // end of the value survives.
            entry.m_values.insert(name, unescape(trimmedBlanks(line.sliced(equals + 1))));
        }
    }
    if (!seenGroup) {
        return std::nullopt;
    }
    return entry;
}

QString DesktopEntry::firstInstalled(const QStringList &ids, const QStringList &applicationFolders)
{
    // The order of the ids outranks that of the folders: with ids a and b, an a in the last folder
    // is preferred to a b in the first.
    for (const QString &id : ids) {
        for (const QString &folder : applicationFolders) {
            const QString path = QDir(folder).filePath(id + u".desktop"_s);
            const std::optional<DesktopEntry> found = read(path);
            // A file that is missing or cannot be parsed decides nothing, and the next folder is
            // tried.
            if (!found) {
                continue;
            }
            // The first folder that holds the id decides: a user's hidden copy uninstalls it.
            if (found->isApplication() && !found->isHidden()) {
                return QFileInfo(path).absoluteFilePath();
            }
            // Leaves only the folder loop; the next id still gets its turn.
            break;
        }
    }
    return {};
}

QStringList DesktopEntry::applicationFolders()
{
    QStringList bases;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable reads as an empty string, which is not an absolute path, so one test
    // covers both cases.
    bases << (QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + u"/.local/share"_s);

    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // The defaults replace only an empty variable. One that holds nothing but relative paths adds
    // no system folder.
    if (dataDirs.isEmpty()) {
        dataDirs = u"/usr/local/share/:/usr/share/"_s;
    }
    for (const QString &base : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(base)) {
            bases << base;
        }
    }

    QStringList folders;
    for (const QString &base : std::as_const(bases)) {
        folders << QDir::cleanPath(base + u"/applications"_s);
    }
    // Repeats show only after cleanPath(), which makes "/usr/share/" and "/usr/share" give the
    // same folder. The first of each is kept, so precedence holds.
    folders.removeDuplicates();
    return folders;
}

QString DesktopEntry::idForPath(const QString &path)
{
    // Only the file name counts here, so an entry in a subfolder gets a shorter id than list()
    // gives it: "Notepad" rather than "wine-Programs-Notepad".
    QString name = path.section(u'/', -1);
    if (name.endsWith(u".desktop"_s)) {
        name.chop(8);
    }
    return name;
}

QList<DesktopEntry::Listed> DesktopEntry::list(const QString &applicationFolder,
                                               const std::function<void(const QString &folder)> &reading)
{
    QList<Listed> found;
    // The lambda receives itself as self, since it cannot name itself while being defined. Inside
    // this method, read means the lambda, not DesktopEntry::read().
    const auto read = [&](const auto &self, const QString &folder, const QString &prefix, int depth) -> void {
        if (reading) {
            reading(folder);
        }
        const QDir directory(folder);
        // System also brings in pipes and broken links, so a listed path may turn out to be
        // unreadable.
        const QFileInfoList entries = directory.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QStringList subfolders;
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (entry.isDir()) {
                // isDir() follows links, so linked folders arrive here and are dropped. The
                // application folder has depth 0; a folder at depth 8 is still listed, but its
                // subfolders are not.
                if (!entry.isSymLink() && depth < maximumFolderDepth) {
                    subfolders.append(name);
                }
            } else if (name.endsWith(u".desktop"_s)) {
                found.append(Listed { QDir::cleanPath(directory.absoluteFilePath(name)),
                                      prefix + name.chopped(8) });
            }
        }
        for (const QString &name : std::as_const(subfolders)) {
            // The prefix grows by one name per level: "wine-", then "wine-Programs-".
            self(self, directory.filePath(name), prefix + name + u'-', depth + 1);
        }
    };
    read(read, applicationFolder, QString(), 0);
    return found;
}

bool DesktopEntry::isTrue(const QString &key) const
{
    return value(key) == QLatin1String("true");
}

QStringList DesktopEntry::currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

bool DesktopEntry::isShownOn(const QStringList &desktops) const
{
    const QString program = value(u"TryExec"_s);
    if (!program.isEmpty() && QStandardPaths::findExecutable(program).isEmpty()) {
        return false;
    }
    const QStringList only = value(u"OnlyShowIn"_s).split(u';', Qt::SkipEmptyParts);
    const QStringList excluded = value(u"NotShowIn"_s).split(u';', Qt::SkipEmptyParts);
    // The first of the desktops the entry names decides, as the desktops themselves read it.
    for (const QString &desktop : desktops) {
        // Exclusion is tested first, so a desktop named in both lists hides the entry.
        if (excluded.contains(desktop)) {
            return false;
        }
        if (only.contains(desktop)) {
            return true;
        }
    }
    // No desktop was named in either list. An entry with OnlyShowIn is then hidden and one without
    // it is shown, which also settles the case of an empty desktops list.
    return only.isEmpty();
}
