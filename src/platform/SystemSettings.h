#pragma once

// Opens a page of the desktop's own settings program.
class SystemSettings
{
public:
    enum class Page {
        displays,
        bluetooth,
        notifications,
        sound,
    };

    virtual ~SystemSettings() = default;

    // False when no settings program of a known desktop could be started.
    virtual bool open(Page page) = 0;

    // The settings program of the desktop this session runs.
    static SystemSettings &system();
};
