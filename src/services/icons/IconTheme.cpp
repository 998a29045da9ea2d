#include "services/icons/IconTheme.h"

#include "model/common/BoundedFile.h"
#include "services/ServicesLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace IconTheme {

namespace {

// A theme's folders are listed again after this long, so an app installed meanwhile shows its icon.
constexpr std::chrono::seconds themeLifetime(60);

const QStringList extensions { u".png"_s, u".svg"_s, u".xpm"_s };

QString indexOf(const QString &folder, const QString &theme)
{
    return folder + u'/' + theme + u"/index.theme"_s;
}

// A folder of the program's own resources, which the program wrote itself.
bool isResource(const QString &folder)
{
    return folder.startsWith(u':');
}

int number(const QHash<QString, QString> &group, const QString &key, int fallback)
{
    bool ok = false;
    const int value = group.value(key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QStringList list(const QString &value)
{
    QStringList items;
    for (const QString &item : value.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty()) {
            items.append(trimmed);
        }
    }
    return items;
}

// The names in a folder, read without asking about each; none when it is no folder (a FIFO or a
// device is refused at once).
std::optional<QStringList> namesIn(const QString &folder)
{
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing) {
        return std::nullopt;
    }
    QStringList names;
    while (const dirent *entry = ::readdir(listing)) {
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

// Where a picture of a theme was listed: the place that holds it and its extension, by their
// positions in the theme's places and in `extensions`.
struct Listed
{
    qsizetype place = 0;
    qsizetype extension = 0;

    bool operator<(const Listed &other) const
    {
        return std::pair(place, extension) < std::pair(other.place, other.extension);
    }
};

// A theme as found in the search folders: its parents, and each of its index's folders that
// exists in one of them, with the pictures they held when listed. A lookup then asks the file
// system only about the files it finds, where one by one it asked each folder for each name
// under three extensions: thousands of questions for a name no folder has.
struct Theme
{
    struct Place
    {
        QString path;
        Folder folder;
    };

    QStringList parents;
    QList<Place> places;
    // By name less extension, in the order a lookup takes them: by place, then by extension.
    QHash<QString, QList<Listed>> pictures;
    std::chrono::steady_clock::time_point listed;
};

// The extension of a picture's file name among `extensions`; none for another file.
std::optional<qsizetype> extensionOf(const QString &name)
{
    for (qsizetype i = 0; i < extensions.size(); ++i) {
        if (name.size() > extensions.at(i).size() && name.endsWith(extensions.at(i))) {
            return i;
        }
    }
    return std::nullopt;
}

Theme load(const QString &name, const QStringList &folders)
{
    Theme theme;
    theme.listed = std::chrono::steady_clock::now();
    Index index;
    bool found = false;
    for (const QString &folder : folders) {
        if (isResource(folder)) {
            continue;
        }
        const BoundedFile::Result read = BoundedFile::read(indexOf(folder, name), largestIndex);
        if (read.refusal == BoundedFile::Refusal::missing) {
            continue;
        }
        if (!read) {
            qCInfo(lcIcons).noquote()
                << "The icon theme" << name
                << "was passed over:" << BoundedFile::reason(read, u"its index "_s + indexOf(folder, name));
            return theme;
        }
        index = parse(read.bytes);
        found = true;
        break;
    }
    if (!found) {
        return theme;
    }
    theme.parents = index.parents;
    for (const Folder &entry : std::as_const(index.folders)) {
        for (const QString &folder : folders) {
            if (isResource(folder)) {
                continue;
            }
            const QString path = folder + u'/' + name + u'/' + entry.path;
            const std::optional<QStringList> names = namesIn(path);
            if (!names) {
                continue;
            }
            const qsizetype place = theme.places.size();
            theme.places.append({ path, entry });
            for (const QString &file : *names) {
                if (const std::optional<qsizetype> extension = extensionOf(file)) {
                    theme.pictures[file.chopped(extensions.at(*extension).size())].append(
                        { place, *extension });
                }
            }
        }
    }
    for (QList<Listed> &listed : theme.pictures) {
        std::sort(listed.begin(), listed.end());
    }
    return theme;
}

const Theme &themeNamed(const QString &name, const QStringList &folders)
{
    static QHash<QString, Theme> themes;
    static QStringList searched;
    if (searched != folders) {
        themes.clear();
        searched = folders;
    }
    auto found = themes.find(name);
    if (found == themes.end() || std::chrono::steady_clock::now() - found->listed >= themeLifetime) {
        found = themes.insert(name, load(name, folders));
    }
    return *found;
}

// The theme, its parents depth first, then hicolor, each once.
QStringList chain(const QString &theme, const QStringList &folders)
{
    QStringList order;
    QStringList pending { theme.isEmpty() ? u"hicolor"_s : theme };
    while (!pending.isEmpty()) {
        const QString next = pending.takeFirst();
        if (order.contains(next)) {
            continue;
        }
        order.append(next);
        pending = themeNamed(next, folders).parents + pending;
    }
    if (!order.contains(u"hicolor"_s)) {
        order.append(u"hicolor"_s);
    }
    return order;
}

// Whether a listed picture is a regular file small enough to read.
bool readable(const QFileInfo &picture)
{
    return picture.isFile() && picture.size() <= IconFileEngine::largestFile;
}

// The names an unthemed folder held when listed at most themeLifetime ago; none when it is no
// folder.
const std::optional<QSet<QString>> &unthemedNames(const QString &folder)
{
    struct Listing
    {
        std::optional<QSet<QString>> names;
        std::chrono::steady_clock::time_point listed;
    };
    static QHash<QString, Listing> listings;
    auto found = listings.find(folder);
    if (found == listings.end() || std::chrono::steady_clock::now() - found->listed >= themeLifetime) {
        Listing listing { std::nullopt, std::chrono::steady_clock::now() };
        if (const std::optional<QStringList> names = namesIn(folder)) {
            listing.names = QSet<QString>(names->cbegin(), names->cend());
        }
        found = listings.insert(folder, std::move(listing));
    }
    return found->names;
}

IconFile fileOf(const QString &path, const Folder &folder)
{
    IconFile file;
    file.path = path;
    file.side = folder.size * folder.scale;
    file.smallest = folder.smallest * folder.scale;
    file.largest = folder.largest * folder.scale;
    file.scalable = path.endsWith(u".svg"_s);
    return file;
}

// The first readable picture of the name in each place of the first theme that has one.
QList<IconFile> themed(const QString &name, const QStringList &themes, const QStringList &folders)
{
    for (const QString &theme : themes) {
        const Theme &listed = themeNamed(theme, folders);
        const auto pictures = listed.pictures.constFind(name);
        if (pictures == listed.pictures.cend()) {
            continue;
        }
        QList<IconFile> found;
        qsizetype taken = -1;
        for (const Listed &picture : *pictures) {
            if (picture.place == taken) {
                continue;
            }
            const Theme::Place &place = listed.places.at(picture.place);
            const QFileInfo info(place.path + u'/' + name + extensions.at(picture.extension));
            if (readable(info)) {
                found.append(fileOf(info.filePath(), place.folder));
                taken = picture.place;
            }
        }
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

} // namespace

Index parse(const QByteArray &bytes)
{
    QHash<QString, QHash<QString, QString>> groups;
    QString group;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) {
            groups[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    const QHash<QString, QString> main = groups.value(u"Icon Theme"_s);
    Index index;
    index.parents = list(main.value(u"Inherits"_s));
    QStringList paths = list(main.value(u"Directories"_s));
    paths += list(main.value(u"ScaledDirectories"_s));
    QSet<QString> seen;
    for (const QString &path : std::as_const(paths)) {
        const auto found = groups.constFind(path);
        if (seen.contains(path) || found == groups.cend()) {
            continue;
        }
        seen.insert(path);
        Folder folder;
        folder.path = path;
        folder.size = number(*found, u"Size"_s, 0);
        if (folder.size <= 0) {
            continue;
        }
        folder.scale = std::max(1, number(*found, u"Scale"_s, 1));
        folder.type = found->value(u"Type"_s, u"Threshold"_s);
        folder.threshold = number(*found, u"Threshold"_s, 2);
        if (folder.type == "Scalable"_L1) {
            folder.smallest = number(*found, u"MinSize"_s, folder.size);
            folder.largest = number(*found, u"MaxSize"_s, folder.size);
        } else if (folder.type == "Fixed"_L1) {
            folder.smallest = folder.largest = folder.size;
        } else {
            folder.smallest = folder.size - folder.threshold;
            folder.largest = folder.size + folder.threshold;
        }
        index.folders.append(folder);
    }
    return index;
}

QStringList readableFolders(const QStringList &folders)
{
    QStringList readable;
    for (const QString &folder : folders) {
        bool passes = true;
        if (!isResource(folder)) {
            const QStringList themes
                = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &theme : themes) {
                const QString index = indexOf(folder, theme);
                const QString cache = folder + u'/' + theme + u"/icon-theme.cache"_s;
                // Qt reads the index whole and maps the cache: of the cache only its kind matters.
                const BoundedFile::Result indexRead = BoundedFile::read(index, largestIndex);
                const BoundedFile::Result cacheRead = BoundedFile::read(cache, 0);
                const bool indexPasses = indexRead || indexRead.refusal == BoundedFile::Refusal::missing;
                const bool cachePasses = cacheRead || cacheRead.refusal == BoundedFile::Refusal::missing
                    || cacheRead.refusal == BoundedFile::Refusal::tooLarge;
                if (!indexPasses || !cachePasses) {
                    qCWarning(lcIcons).noquote()
                        << "The icon folder" << folder << "was left out:"
                        << (indexPasses ? BoundedFile::reason(cacheRead, u"the cache "_s + cache)
                                        : BoundedFile::reason(indexRead, u"the index "_s + index));
                    passes = false;
                    break;
                }
            }
        }
        if (passes) {
            readable.append(folder);
        }
    }
    return readable;
}

QList<IconFile> files(const QString &name, const QString &theme, const QStringList &folders,
                      const QStringList &unthemed)
{
    // A name is a name, never a way into another folder.
    if (name.isEmpty() || name.contains(u'/')) {
        return {};
    }
    const QStringList themes = chain(theme, folders);
    QString stem = name;
    while (true) {
        if (QList<IconFile> found = themed(stem, themes, folders); !found.isEmpty()) {
            return found;
        }
        const qsizetype dash = stem.lastIndexOf(u'-');
        if (dash <= 0) {
            break;
        }
        stem.truncate(dash);
    }
    for (const QString &folder : unthemed) {
        if (isResource(folder)) {
            continue;
        }
        const std::optional<QSet<QString>> &names = unthemedNames(folder);
        for (const QString &extension : extensions) {
            if (!names || !names->contains(name + extension)) {
                continue;
            }
            if (const QFileInfo info(folder + u'/' + name + extension); readable(info)) {
                IconFile file;
                file.path = info.filePath();
                file.scalable = extension == ".svg"_L1;
                return { file };
            }
        }
    }
    return {};
}

QIcon icon(const QString &name)
{
    const QList<IconFile> found
        = files(name, QIcon::themeName(), QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths());
    return found.isEmpty() ? QIcon() : QIcon(new IconFileEngine(name, found));
}

QIcon pictureIcon(const QString &path)
{
    const BoundedFile::Result read = BoundedFile::read(path, IconFileEngine::largestFile);
    if (!read) {
        qCInfo(lcIcons).noquote() << "An icon was passed over:"
                                  << BoundedFile::reason(read, u"its file "_s + path);
        return {};
    }
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!QImageReader(&buffer).canRead()) {
        return {};
    }
    IconFile file;
    file.path = path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    file.scalable = suffix == "svg"_L1 || suffix == "svgz"_L1;
    return QIcon(new IconFileEngine(path, { file }));
}

} // namespace IconTheme
