#include "services/updates/LibarchiveUpdateArchive.h"

#include "services/updates/UpdateArchiveLinks.h"
#include "services/updates/UpdateConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// A signed update that is refused here was made wrong, so fetching it again gives the same.
QString refusal(const char *what)
{
    return QStringLiteral("The update was not installed because %1; download the latest version from %2.")
        .arg(QLatin1String(what), UpdateConfiguration::makerHost);
}

const QString unreadable = refusal("it could not be unpacked");
const QString outsideName = refusal("it names a file outside its folder");
const QString linkOut = refusal("it holds a link that leads outside its folder");
const QString overLink = refusal("it puts an entry at or through one of its links");
const QString linkOver = refusal("it puts a link in the place of another entry");
const QString special = refusal("it holds a hard link, a device or a pipe");
const QString tooLarge = refusal("it unpacks to more than 2 GB");
const QString stopped = QStringLiteral("Installing the update was stopped.");
const QString noSpace = QStringLiteral(
    "The update was not installed because the disk that holds Halvorn is full; free some space and check "
    "for updates again.");

// What the user reads when writing to the folder failed.
QString writeFailure(archive *writer)
{
    const int error = archive_errno(writer);
    return error == ENOSPC || error == EDQUOT ? noSpace : unreadable;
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

std::optional<QString> copyData(archive *from, archive *to, const Position &position,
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
            return unreadable;
        }
        if (archive_write_data_block(to, block, size, offset) != ARCHIVE_OK) {
            return writeFailure(to);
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
        const std::optional<QString> name = safeName(archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        if (!name) {
            return outsideName;
        }
        if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return special;
        }
        if (name->isEmpty()) {
            continue;
        }
        const QByteArray inside = QFile::encodeName(*name);
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + *name);
        // The writer removes a link that stands where an entry goes, and leaves what stands where
        // a link goes: either way the links on disk would no longer be the ones judged here.
        if (links.takes(inside)) {
            return overLink;
        }
        if (type == AE_IFLNK) {
            struct stat existing {};
            if (::lstat(target.constData(), &existing) == 0) {
                return linkOver;
            }
            const char *link = archive_entry_symlink(entry);
            if (!link || !links.add(inside, QByteArray(link))) {
                return linkOut;
            }
        }
        total += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (total > largestUnpacked) {
            return tooLarge;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return writeFailure(writer.get());
        }
        if (type == AE_IFREG) {
            if (std::optional<QString> failure = copyData(reader.get(), writer.get(), position, stop)) {
                return failure;
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return writeFailure(writer.get());
        }
        position.report();
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return writeFailure(writer.get());
    }
    return std::nullopt;
}
