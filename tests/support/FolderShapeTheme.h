#pragma once

#include "support/Files.h"
#include "support/Pictures.h"

#include <QIcon>
#include <QPainter>
#include <QRect>
#include <QString>

// An icon theme of the test's own, made in a folder and made the theme Qt draws from, whose
// folder icon has a known shape: folder artwork is cut to it.
namespace FolderShapeTheme {

// The folder icon is 64 pixels square: opaque in `body`, half transparent in `band` below it,
// clear elsewhere.
inline const QRect body(4, 12, 56, 44);
inline const QRect band(4, 56, 56, 4);

// The theme `name` in `folder`; `shape` its folder icon. False when it cannot be written.
inline bool use(const QString &folder, const QString &name = QStringLiteral("FolderShape"),
                const QImage &shape = {})
{
    QImage icon = shape;
    if (icon.isNull()) {
        icon = Pictures::solid(64, 64, Qt::transparent);
        QPainter painter(&icon);
        painter.fillRect(body, QColor(40, 90, 200));
        painter.fillRect(band, QColor(40, 90, 200, 128));
    }
    const QString theme = folder + QLatin1Char('/') + name;
    if (!writeFile(
            theme + QStringLiteral("/index.theme"),
            "[Icon Theme]\nName=" + name.toUtf8()
                + "\nDirectories=64x64/places\n\n[64x64/places]\nSize=64\nType=Fixed\nContext=Places\n")
        || !writeFile(theme + QStringLiteral("/64x64/places/folder.png"), Pictures::png(icon))) {
        return false;
    }
    QIcon::setThemeSearchPaths({ folder });
    QIcon::setThemeName(name);
    return true;
}

} // namespace FolderShapeTheme
