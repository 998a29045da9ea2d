#include "platform/x11/XWallpaperDesktopPicture.h"

#include "platform/system/ToolRun.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QStringList XWallpaperDesktopPicture::arguments(const QString &path, const QString &output)
{
    QStringList result;
    if (!output.isEmpty()) {
        result << u"--output"_s << output;
    }
    // A path that starts with a dash stays a path.
    const QString file = path.startsWith(u'-') ? u"./"_s + path : path;
    result << u"--zoom"_s << file;
    return result;
}

QCoro::Task<> XWallpaperDesktopPicture::set(QString path, QString output)
{
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString tool = u"xwallpaper"_s;
    const QString failure = u"The desktop picture could not be set."_s;
    co_await runTool(tool, arguments(path, output), failure);
}
