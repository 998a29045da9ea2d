#include "services/updates/LibarchiveUpdateArchive.h"

#include "services/updates/UpdateArchiveLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

const QString unreadable = QStringLiteral("The update could not be unpacked.");
const QString forbidden = QStringLiteral("The update holds something it should not and was not installed.");
const QString stopped = QStringLiteral("Installing the update was stopped.");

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
        if (status != ARCHIVE_OK || archive_write_data_block(to, block, size, offset) != ARCHIVE_OK) {
            return unreadable;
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
        return QStringLiteral("The update could not be opened.");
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
        if (!name || archive_entry_hardlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return forbidden;
        }
        if (name->isEmpty()) {
            continue;
        }
        if (type == AE_IFLNK) {
            const char *target = archive_entry_symlink(entry);
            if (!target || !links.add(QFile::encodeName(*name), QByteArray(target))) {
                return forbidden;
            }
        }
        total += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (total > largestUnpacked) {
            return forbidden;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + *name);
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return unreadable;
        }
        if (type == AE_IFREG) {
            if (std::optional<QString> failure = copyData(reader.get(), writer.get(), position, stop)) {
                return failure;
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return unreadable;
        }
        position.report();
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return unreadable;
    }
    return std::nullopt;
}
