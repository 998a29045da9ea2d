/*
 * Keeps a list of folder records in memory in step with a file on disk. load() fills the list
 * once, and remember() calls it first; remember() and forget() build a new list, save it, and only
 * then swap it in and announce the change. One recursive mutex guards the list and its two flags,
 * so remember() can call load() while it holds the lock. resolve() uses none of that guarded
 * state: it compares identities on the disk with the record it is handed.
 */
#include "services/icons/CustomizedFolderStore.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "services/ServicesLog.h"
#include "services/icons/FolderIdentities.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

CustomizedFolderStore::CustomizedFolderStore(QString root, QString volumeFolder, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_volumes(std::move(volumeFolder))
{
}

QString CustomizedFolderStore::filePath() const
{
    return QDir(m_root).filePath(QString::fromLatin1(CustomizedFolderFile::fileName));
}

void CustomizedFolderStore::load()
{
    const QMutexLocker locker(&m_lock);
    if (m_loaded) {
        if (!m_readable) {
            throw DomainError(u"The list of customized folders needs repair. It has been kept."_s);
        }
        return;
    }
    // Set before the read, so a refused file is not read a second time: later calls end in the
    // branch above.
    m_loaded = true;
    const QString path = filePath();
    const BoundedFile::Result file = BoundedFile::read(path, CustomizedFolderFile::maximumBytes);
    // No file yet means an empty, usable list. A symbolic link in its place is not taken for that,
    // even when the read reports it missing, and ends in the refusal below.
    if (file.refusal == BoundedFile::Refusal::missing && !QFileInfo(path).isSymLink()) {
        return;
    }
    const std::optional<QList<CustomizedFolder>> folders
        = file ? CustomizedFolderFile::decode(file.bytes) : std::nullopt;
    if (!folders) {
        if (!file) {
            qCWarning(lcIcons) << "The list of customized folders was refused:"
                               << BoundedFile::reason(file, u"the file"_s);
        }
        m_readable = false;
        throw DomainError(u"The list of customized folders couldn't be read. It has been kept at "_s
                          + DisplayText::isolated(path) + u"."_s);
    }
    m_entries = std::move(*folders);
}

void CustomizedFolderStore::remember(const QString &path, const std::optional<QString> &iconID,
                                     const std::optional<QString> &iconName)
{
    const QMutexLocker locker(&m_lock);
    // Throws when the file was refused, before anything is built or written.
    load();
    CustomizedFolder record;
    record.identity = FolderIdentities::readSaved(path, m_volumes);
    record.id = QUuid::createUuid();
    record.path = path;
    record.iconID = iconID;
    record.iconName = iconName;
    record.updated = CustomizedFolderFile::now();
    QList<CustomizedFolder> list { record };
    for (const CustomizedFolder &kept : std::as_const(m_entries)) {
        // Drops each older record of the same folder, whatever its path: with A and B kept,
        // remembering A again gives the new A, then B.
        if (!kept.identity.matches(record.identity)) {
            list.append(kept);
        }
    }
    // Saved before the swap: if this throws, the list in memory stays as it was and no change is
    // announced.
    save(list);
    m_entries = std::move(list);
    announce();
}

// The identity decides, not the path: another folder that took the old name does not match. Only
// the direct subfolders of the recorded parent are tried, so a folder moved elsewhere ends in the
// error.
QString CustomizedFolderStore::resolve(const CustomizedFolder &record) const
{
    const auto matching = [&](const QString &path) {
        try {
            // The inode first: most folders of a parent differ in it, and it needs no volume scan.
            return FolderIdentities::read(path).inode == record.identity.inode
                && FolderIdentities::readSaved(path, m_volumes).matches(record.identity);
        } catch (const DomainError &) {
            // A folder whose identity cannot be read counts as no match, so one such neighbour
            // does not end the search.
            return false;
        }
    };
    if (matching(record.path)) {
        return record.path;
    }
    // Renamed in place: the same folder under another name beside where it was.
    const QFileInfo recorded(record.path);
    const QDir parent = recorded.dir();
    for (const QString &name :
         parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString candidate = parent.filePath(name);
        if (candidate != record.path && matching(candidate)) {
            return candidate;
        }
    }
    throw DomainError(DisplayText::quoted(recorded.fileName()) + u" has moved. Find it again to reset it."_s);
}

void CustomizedFolderStore::forget(const CustomizedFolder &record)
{
    const QMutexLocker locker(&m_lock);
    QList<CustomizedFolder> kept;
    for (const CustomizedFolder &entry : std::as_const(m_entries)) {
        // Compared by id, not by identity: remember() gives each record a new id, so a caller's
        // outdated copy does not remove the newer record of the same folder.
        if (entry.id != record.id) {
            kept.append(entry);
        }
    }
    // No record had the id, as is also the case while nothing is loaded: the file is not written
    // and nothing is announced.
    if (kept.size() == m_entries.size()) {
        return;
    }
    save(kept);
    m_entries = std::move(kept);
    announce();
}

QList<CustomizedFolder> CustomizedFolderStore::entries() const
{
    const QMutexLocker locker(&m_lock);
    return m_entries;
}

// Writes the list it is given and leaves m_entries to the callers, which hold the lock.
void CustomizedFolderStore::save(const QList<CustomizedFolder> &list)
{
    if (!m_readable) {
        throw DomainError(u"The list of customized folders needs repair before it can change."_s);
    }
    // The list names private folders: owner-only, and on disk before the change is reported.
    try {
        AtomicFile::makeFolders(m_root, 0700);
        AtomicFile::write(filePath(), CustomizedFolderFile::encode(list), AtomicFile::Sync::durable);
    } catch (const IoError &failure) {
        qCWarning(lcIcons) << "The list of customized folders could not be written:" << failure.message();
        throw DomainError(
            u"The list of customized folders couldn't be saved. Check that the disk has room and "
            u"that you may write to "_s
            + DisplayText::quoted(m_root) + u", then try again."_s);
    }
}

void CustomizedFolderStore::announce()
{
    // Queued, so a listener runs from the event loop of this object's thread and not inside the
    // caller's locked section.
    QMetaObject::invokeMethod(this, &CustomizedFolderStore::didChange, Qt::QueuedConnection);
}
