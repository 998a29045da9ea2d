#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Gives a folder a custom icon where the desktop's file managers look for one, or takes it off.
class FolderIconSetter
{
public:
    enum class Outcome
    {
        done,
        // The file managers' metadata store is not there, or did not answer in time.
        noMetadataService,
        // The folder, or what holds its icon, could not be changed.
        refused,
        // The folder's own settings file (Dolphin's ".directory") is not a small regular file: a
        // link, a FIFO, a device or something far larger than settings. It is left alone.
        settingsFileRefused,
    };

    virtual ~FolderIconSetter() = default;

    // Sets the picture file as the icon of the folder at `folder`; none takes the custom icon
    // off. Never blocks the calling thread, and ends in bounded time. The setter may go while a
    // call waits; the call then ends on its own.
    virtual QCoro::Task<Outcome> set(QString folder, std::optional<QString> icon) = 0;
    // The picture file the folder's custom icon is, when it has one the setter can read back.
    // Bounded in time like set().
    virtual QCoro::Task<std::optional<QString>> customIcon(QString folder) = 0;

    // The setter for the current desktop (XDG_CURRENT_DESKTOP).
    static std::unique_ptr<FolderIconSetter> forCurrentDesktop();
};
