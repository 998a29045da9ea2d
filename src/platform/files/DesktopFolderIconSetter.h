#pragma once

#include "platform/FolderIconSetter.h"

#include <QStringList>
#include <chrono>

// Folder icons as the Linux file managers keep them: GIO's "metadata::custom-icon" attribute,
// stored by gvfs's metadata daemon (GNOME Files, Nemo, Caja), and on Plasma also "Icon=" in the
// folder's ".directory" (Dolphin). Taking an icon off clears both.
class DesktopFolderIconSetter : public FolderIconSetter
{
public:
    static constexpr std::chrono::milliseconds timeout { 10'000 };

    // `desktops` as XDG_CURRENT_DESKTOP lists them; `gio` the GIO tool to run, given `wait` to
    // start and again to finish.
    explicit DesktopFolderIconSetter(QStringList desktops, QString gio = QStringLiteral("gio"),
                                     std::chrono::milliseconds wait = timeout);

    QCoro::Task<Outcome> set(QString folder, std::optional<QString> icon) override;
    // Dolphin's Icon= when it names a file, else the metadata attribute when it is a local file.
    QCoro::Task<std::optional<QString>> customIcon(QString folder) override;

    // Largest ".directory" read: a file of view settings is a few hundred bytes.
    static constexpr qint64 largestDirectoryFile = 256 * 1024;

    // The ".directory" of the folder with Icon= set to `icon`, or without it; its other lines
    // kept. It is read through BoundedFile without following a link, written aside and renamed
    // over, and removed when nothing but its group heading would be left. Answers done,
    // settingsFileRefused for a file that is not a regular file within largestDirectoryFile, or
    // refused when it could not be read or written.
    static Outcome writeDirectoryFile(const QString &folder, const std::optional<QString> &icon);

private:
    bool m_plasma;
    QString m_gio;
    std::chrono::milliseconds m_wait;
};
