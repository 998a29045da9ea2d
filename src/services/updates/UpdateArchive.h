#pragma once

#include <QString>
#include <QtPlugin>
#include <atomic>
#include <functional>
#include <optional>

// Unpacks an update, a .tar.xz of the installation's folders, into an empty folder. Names that
// are absolute or climb out with "..", links that lead out of the folder (also by way of the
// update's other links), hard links, device files and more than the size limit are refused, and
// set-user bits are dropped. The unpacking is a module, the one part that links libarchive,
// loaded with the first installation, so an idle program never maps it.
class UpdateArchive
{
public:
    static constexpr qint64 largestUnpacked = 2LL * 1024 * 1024 * 1024;

    // How much of the archive has been read, from 0 to 1.
    using Progress = std::function<void(double done)>;

    virtual ~UpdateArchive() = default;

    // None when all went in; otherwise the sentence the user reads, which says what was refused
    // and what to do (the folder then holds a part). Gives up, with a reason, soon after `stop`
    // turns true. Safe on any thread.
    virtual std::optional<QString> unpack(const QString &archiveFile, const QString &folder,
                                          const Progress &progress, const std::atomic<bool> &stop) const = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Safe on any thread.
    static UpdateArchive *load();
};

#define UpdateArchive_iid "com.brackenfold.Halvorn.UpdateArchive/1"
Q_DECLARE_INTERFACE(UpdateArchive, UpdateArchive_iid)
