#include "services/updates/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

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

// Whether a link at `name` pointing at `target` stays inside the folder.
bool staysInside(const QString &name, const char *target)
{
    if (!target || !*target || target[0] == '/') {
        return false;
    }
    const QString parent = QFileInfo(name).path();
    const QString resolved = QDir::cleanPath(parent + QLatin1Char('/') + QString::fromUtf8(target));
    return resolved != QLatin1String("..") && !resolved.startsWith(QLatin1String("../"))
        && !resolved.startsWith(QLatin1Char('/'));
}

bool copyData(archive *from, archive *to)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(from, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return true;
        }
        if (status != ARCHIVE_OK || archive_write_data_block(to, block, size, offset) != ARCHIVE_OK) {
            return false;
        }
    }
}

} // namespace

namespace UpdateArchive {

std::optional<QString> unpack(const QString &archiveFile, const QString &folder)
{
    const Reader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_xz(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024)
        != ARCHIVE_OK) {
        return QStringLiteral("The update could not be opened.");
    }
    const Writer writer(archive_write_disk_new(), &archive_write_free);
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                       | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Names are checked above and then placed under the folder, written without its links.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString damaged = QStringLiteral("The update holds something it should not and was not installed.");
    qint64 total = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK) {
            return QStringLiteral("The update could not be unpacked.");
        }
        const std::optional<QString> name = safeName(archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        if (!name || archive_entry_hardlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            || (type == AE_IFLNK && !staysInside(*name, archive_entry_symlink(entry)))) {
            return damaged;
        }
        if (name->isEmpty()) {
            continue;
        }
        total += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (total > largestUnpacked) {
            return damaged;
        }
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + *name);
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK
            || (type == AE_IFREG && !copyData(reader.get(), writer.get()))
            || archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return QStringLiteral("The update could not be unpacked.");
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return QStringLiteral("The update could not be unpacked.");
    }
    return std::nullopt;
}

} // namespace UpdateArchive
