#pragma once

#include "platform/Opener.h"

// The desktop's own way to open things: the default applications and file manager through
// QDesktopServices (which needs a QGuiApplication), and desktop entries through their command
// line, started without a shell.
class DesktopOpener : public Opener
{
public:
    bool openFile(const QString &path) override;
    bool openFolder(const QString &path) override;
    bool reveal(const QString &path) override;
    bool launchEntry(const QString &entryPath, const QStringList &files) override;
};
