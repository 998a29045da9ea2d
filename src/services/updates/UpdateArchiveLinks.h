#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>

// The symbolic links an update has unpacked so far. A new link's target is followed as the
// system will follow it, through the links before it, and must never climb above the folder;
// a link is also refused where an earlier target went through a folder of that name, since it
// would turn that earlier target into a different path.
class UpdateArchiveLinks
{
public:
    // The longest target the system takes (PATH_MAX less its terminating zero).
    static constexpr qsizetype longestTarget = 4095;
    // Links followed while resolving one target (the kernel's limit).
    static constexpr int mostHops = 40;

    // Whether a link at `name` (a clean path inside the folder, as written to disk) pointing at
    // `target` stays inside; when it does, the link is recorded.
    bool add(const QByteArray &name, const QByteArray &target);
    // Whether `name`, or a folder on its way, is one of the links.
    bool takes(const QByteArray &name) const;

private:
    QHash<QByteArray, QByteArray> m_targets;
    // Paths an accepted target went through as a folder.
    QSet<QByteArray> m_folders;
};
