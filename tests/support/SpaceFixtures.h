#pragma once

#include "model/spaces/Space.h"
#include "support/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Space files and the desktop entries they name, for the tests of Spaces.
namespace SpaceFixtures {

// A valid Space document with these widgets and pictures (JSON arrays).
inline QJsonObject space(const QString &name, const QJsonArray &widgets = {}, const QJsonArray &images = {})
{
    return QJsonObject { { QStringLiteral("format"), 1 },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("appearance"), SpaceAppearance().toJson() },
                         { QStringLiteral("widgets"), widgets },
                         { QStringLiteral("images"), images } };
}

inline QByteArray bytes(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

inline QJsonObject widget(const QString &kind, const QJsonObject &options = {})
{
    return QJsonObject { { QStringLiteral("kind"), kind },
                         { QStringLiteral("title"), QString() },
                         { QStringLiteral("options"), options } };
}

inline QJsonObject image(const QString &id, const QByteArray &bytes)
{
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("data"), QString::fromLatin1(bytes.toBase64()) } };
}

// Writes "<id>.desktop" for an application into the folder and returns its path.
inline QString desktopEntry(const QString &folder, const QString &id)
{
    const QString path = QDir(folder).filePath(id + QStringLiteral(".desktop"));
    writeFile(path, "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n");
    return path;
}

} // namespace SpaceFixtures
