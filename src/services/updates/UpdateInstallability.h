#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Whether the installation runs from a place an update can replace: not a temporary copy, not
// removable or read-only media, and a folder of its own that the user may write beside.
enum class UpdateInstallability {
    ready,
    diskImage,
    translocated,
    readOnlyLocation,
};

// What the judgement reads of the system; tests give a fixture.
struct InstallLocationFacts
{
    // Folders whose copies do not last: the temporary folder and $XDG_RUNTIME_DIR.
    QStringList temporaryFolders;
    // Where removable media are mounted.
    QStringList removableFolders;
    // The text of /proc/self/mountinfo.
    QByteArray mountInfo;
    // Shared installation folders that are never a copy of our own.
    QStringList sharedFolders;
    // Whether the user may create and rename entries in a folder.
    std::function<bool(const QString &folder)> writable;

    static InstallLocationFacts system();
};

namespace UpdateInstallabilities {

// The installation folder of the running program: the folder holding its bin folder.
QString bundleOf(const QString &applicationDirectory);

// Judges the installation folder `bundle`.
UpdateInstallability judge(const QString &bundle, const InstallLocationFacts &facts);

// Whether the folder is an installation of Halvorn alone: just bin, lib and share, its bin only
// our programs, and not one of the shared folders.
bool isOwnInstallation(const QString &bundle, const QStringList &sharedFolders);

// What the user can do about it; empty for `ready`.
QString notice(UpdateInstallability installability);
QString toString(UpdateInstallability installability);

} // namespace UpdateInstallabilities
