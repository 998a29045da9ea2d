#include "services/updates/LibarchiveUpdateArchive.h"

#include "model/common/DisplayText.h"
#include "services/updates/UpdateArchiveLinks.h"
#include "services/updates/UpdateConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// A signed update that is refused here was made wrong, so fetching it again gives the same.
QString refusal(const QString &what)
{
    return QStringLiteral("The update was not installed because %1; download the latest version from %2.")
        .arg(what, UpdateConfiguration::makerHost);
}

// An entry's name as the user reads it, quoted: on one line, and cut short when it is long.
QString quoted(const QString &name)
{
    constexpr qsizetype longest = 120;
    QString shown = name.size() > longest ? name.left(longest) + QChar(0x2026) : name;
    for (QChar &c : shown) {
        if (!c.isPrint()) {
            c = QChar::ReplacementCharacter;
        }
    }
    return QChar(0x201C) + DisplayText::isolated(shown) + QChar(0x201D);
}

// Why the entry `name` was refused: `why` holds "%1" where its quoted name goes.
QString refusedEntry(const char *why, const QString &name)
{
    return refusal(QString::fromLatin1(why).arg(quoted(name)));
}

const QString unreadable = refusal(QStringLiteral("it could not be unpacked"));
const QString tooLarge = refusal(QStringLiteral("it unpacks to more than 2 GB"));
const QString stopped = QStringLiteral("Installing the update was stopped.");
const QString noSpace = QStringLiteral(
    "The update was not installed because the disk that holds Halvorn is full; free some space and check "
    "for updates again.");

// What the update has put at a name so far; a folder is also every folder an entry lies in.
enum class Placed
{
    folder,
    file,
    link,
};

// Why an entry of `type` may not go at `name`, given what the update placed before it; none
// when it may. Two entries of one name are refused but for the same folder twice, which changes
// nothing, and nothing may go inside a file.
std::optional<QString> clash(const QHash<QString, Placed> &placed, const QString &name, mode_t type)
{
    for (qsizetype end = name.indexOf(QLatin1Char('/')); end > 0;
         end = name.indexOf(QLatin1Char('/'), end + 1)) {
        const QString folder = name.left(end);
        if (placed.value(folder, Placed::folder) == Placed::file) {
            return refusal(
                QStringLiteral("it puts %1 inside %2, which is a file").arg(quoted(name), quoted(folder)));
        }
    }
    const auto before = placed.constFind(name);
    if (before == placed.constEnd() || type == AE_IFLNK || *before == Placed::link) {
        // Links are judged with the links before them.
        return std::nullopt;
    }
    const bool folder = type == AE_IFDIR;
    if (folder && *before == Placed::folder) {
        return std::nullopt;
    }
    if (!folder && *before == Placed::file) {
        return refusedEntry("it holds %1 twice", name);
    }
    return refusedEntry("it holds %1 both as a folder and as a file", name);
}

// What the user reads when writing the entry `name` into the folder failed.
QString writeFailure(archive *writer, const QString &name)
{
    const int error = archive_errno(writer);
    return error == ENOSPC || error == EDQUOT ? noSpace
                                              : refusedEntry("its entry %1 could not be unpacked", name);
}

// The entry's name inside the folder, or none when it would leave it.
std::optional<QString> safeName(const char *raw)
{
    if (!raw || !*raw) {
        return std::nullopt;
    }
    const QString name = QString::fromUtf8(raw);
    if (name.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            return std::nullopt;
        }
    }
    const QString clean = QDir::cleanPath(name);
    if (clean == QLatin1String(".")) {
        return QString();
    }
    return clean;
}

// Reads how far through the archive file the reader is, for the progress.
struct Position
{
    archive *reader;
    qint64 size;
    const UpdateArchive::Progress &progress;

    void report() const
    {
        if (progress && size > 0) {
            progress(std::clamp(double(archive_filter_bytes(reader, -1)) / double(size), 0.0, 1.0));
        }
    }
};

std::optional<QString> copyData(archive *from, archive *to, const QString &name, const Position &position,
                                const std::atomic<bool> &stop)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) {
            return stopped;
        }
        const int status = archive_read_data_block(from, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return std::nullopt;
        }
        if (status != ARCHIVE_OK) {
            return refusedEntry("its entry %1 could not be read", name);
        }
        if (archive_write_data_block(to, block, size, offset) != ARCHIVE_OK) {
            return writeFailure(to, name);
        }
        position.report();
    }
}

} // namespace

std::optional<QString> LibarchiveUpdateArchive::unpack(const QString &archiveFile, const QString &folder,
                                                       const Progress &progress,
                                                       const std::atomic<bool> &stop) const
{
    const Reader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_xz(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024)
        != ARCHIVE_OK) {
        return QStringLiteral(
            "The update was not installed because its download could not be read; check for updates again.");
    }
    const Position position { reader.get(), QFileInfo(archiveFile).size(), progress };
    const Writer writer(archive_write_disk_new(), &archive_write_free);
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME
                                       | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Names are checked above and then placed under the folder, written without its links.
    const QString root = QFileInfo(folder).canonicalFilePath();
    UpdateArchiveLinks links;
    QHash<QString, Placed> placed;
    qint64 total = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) {
            return stopped;
        }
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK) {
            return unreadable;
        }
        const char *raw = archive_entry_pathname(entry);
        const std::optional<QString> name = safeName(raw);
        const mode_t type = archive_entry_filetype(entry);
        if (!name) {
            return refusedEntry("its entry %1 lies outside its folder", QString::fromUtf8(raw ? raw : ""));
        }
        if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return refusedEntry("its entry %1 is a hard link, a device or a pipe", *name);
        }
        if (name->isEmpty()) {
            continue;
        }
        const QByteArray inside = QFile::encodeName(*name);
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + *name);
        // The writer removes a link that stands where an entry goes, and leaves what stands where
        // a link goes: either way the links on disk would no longer be the ones judged here.
        if (links.takes(inside)) {
            return refusedEntry("its entry %1 goes at or through one of its links", *name);
        }
        // Nor would a file written over another, or a folder in a file's place or the other way
        // round, be what the update says.
        if (std::optional<QString> refused = clash(placed, *name, type)) {
            return refused;
        }
        if (type == AE_IFLNK) {
            struct stat existing {};
            if (::lstat(target.constData(), &existing) == 0) {
                return refusedEntry("its link %1 stands in the place of another entry", *name);
            }
            const char *link = archive_entry_symlink(entry);
            if (!link || !links.add(inside, QByteArray(link))) {
                return refusedEntry("its link %1 leads outside its folder", *name);
            }
        }
        for (qsizetype end = name->indexOf(QLatin1Char('/')); end > 0;
             end = name->indexOf(QLatin1Char('/'), end + 1)) {
            placed.insert(name->left(end), Placed::folder);
        }
        placed.insert(*name,
                      type == AE_IFDIR       ? Placed::folder
                          : type == AE_IFLNK ? Placed::link
                                             : Placed::file);
        total += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (total > largestUnpacked) {
            return tooLarge;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return writeFailure(writer.get(), *name);
        }
        if (type == AE_IFREG) {
            if (std::optional<QString> failure
                = copyData(reader.get(), writer.get(), *name, position, stop)) {
                return failure;
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return writeFailure(writer.get(), *name);
        }
        position.report();
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return archive_errno(writer.get()) == ENOSPC || archive_errno(writer.get()) == EDQUOT ? noSpace
                                                                                              : unreadable;
    }
    return std::nullopt;
}
