#pragma once

#include "platform/Opener.h"

#include <QDBusConnection>
#include <memory>

class FileManagerReveal;

// The desktop's own way to open things: the default applications and file manager through
// QDesktopServices (which needs a QGuiApplication), desktop entries through their command
// line, started without a shell, and revealing through the file manager's D-Bus service.
class DesktopOpener : public Opener
{
public:
    explicit DesktopOpener(const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~DesktopOpener() override;

    // Asks the file manager to show the item selected; where none answers, the folder that
    // holds it is opened instead, and where that fails too, whenUnshown() hears of it.
    bool reveal(const QString &path) override;

protected:
    bool openDocument(const QString &path) override;
    bool openDirectory(const QString &path) override;
    bool startEntry(const QString &entryPath, const QStringList &files) override;

private:
    std::unique_ptr<FileManagerReveal> m_fileManager;
};
