/*
 * Sets one picture for all displays by running gsettings for the light style's key, then for the
 * dark one's.
 */
#include "platform/system/GnomeDesktopPicture.h"

#include "model/common/DomainError.h"
#include "platform/system/ToolRun.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QCoro::Task<> GnomeDesktopPicture::set(QString path, QString output)
{
    // A named output is refused before any setting is changed.
    if (!output.isEmpty()) {
        throw DomainError(u"This desktop shows one picture on every display. Choose All displays."_s);
    }
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QString failure = u"The desktop picture could not be set."_s;
    const QString tool = u"gsettings"_s;
    const QString schema = u"org.gnome.desktop.background"_s;
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QStringList light { u"set"_s, schema, u"picture-uri"_s, uri };
    const QStringList dark { u"set"_s, schema, u"picture-uri-dark"_s, uri };
    co_await runTool(tool, light, failure);
    co_await runTool(tool, dark, failure);
}
