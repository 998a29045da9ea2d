#pragma once

#include "model/icons/CustomizedFolder.h"

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <optional>

// The folders given an icon from the library, kept in customized-folders.json in its root so
// that each icon can be taken off again later, also after the folder was renamed. A file that
// cannot be read is kept as it is and never overwritten: the store then refuses every change
// until the next start. Every operation may run on any thread.
class CustomizedFolderStore : public QObject
{
    Q_OBJECT

public:
    // `volumeFolder` is where file systems are named by UUID (FolderIdentities).
    explicit CustomizedFolderStore(QString root, QString volumeFolder = QString(), QObject *parent = nullptr);

    QString filePath() const;

    // Reads the file the first time, through the bounded reader; later calls only say whether
    // the store is usable. It waits for the disk: the main thread calls it off its back. Throws
    // DomainError "The list of customized folders couldn't be read. It has been kept at <path>."
    // the first time and "The list of customized folders needs repair. It has been kept." later.
    void load();
    // Records the folder at `path`, first, in place of every record of the same folder. Throws
    // load()'s error, the identity's, or DomainError "The list of customized folders couldn't be
    // saved. Check that the disk has room and that you may write to <root>, then try again.".
    void remember(const QString &path, const std::optional<QString> &iconID,
                  const std::optional<QString> &iconName);
    // Where the record's folder is now: its path, or the folder of its parent that has its
    // identity (renamed in place). Throws DomainError "“<name>” has moved. Find it again to
    // reset it.". Changes nothing.
    QString resolve(const CustomizedFolder &record) const;
    // Removes the record with the same id; writes only when there was one. Throws as remember()
    // does when the write fails.
    void forget(const CustomizedFolder &record);

    // A copy of the records, newest first.
    QList<CustomizedFolder> entries() const;

Q_SIGNALS:
    // The file changed; told later on this object's thread.
    void didChange();

private:
    void save(const QList<CustomizedFolder> &list);
    void announce();

    const QString m_root;
    const QString m_volumes;
    mutable QRecursiveMutex m_lock;
    QList<CustomizedFolder> m_entries;
    bool m_loaded = false;
    bool m_readable = true;
};
