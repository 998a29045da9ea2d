#pragma once

#include <QString>

// Opens a page of the desktop's own settings program.
class SystemSettings
{
public:
    enum class Page
    {
        displays,
        bluetooth,
        notifications,
        sound,
    };

    virtual ~SystemSettings() = default;

    // False when no settings program of a known desktop could be started.
    virtual bool open(Page page) = 0;
    // What a link to a page says when open() failed.
    static QString unopenedSentence()
    {
        return QStringLiteral(
            "Your desktop's settings could not be opened from here; open them from its menu.");
    }

    // The settings program of the desktop this session runs.
    static SystemSettings &system();
};
