#pragma once

#include "services/icons/IconFileEngine.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// The desktop's icon theme, looked up as the freedesktop.org icon theme specification says, with
// every index and picture read through BoundedFile: a user's icon folders may hold a FIFO, a
// device or a huge file where an index or an icon belongs, and Qt's own theme loader would wait on
// it for good. Main thread only.
namespace IconTheme {

// Largest index.theme read.
constexpr qint64 largestIndex = 1024 * 1024;

// One folder of a theme's index.
struct Folder
{
    QString path;
    int size = 0;
    int scale = 1;
    // "Fixed", "Scalable" or "Threshold".
    QString type;
    int smallest = 0;
    int largest = 0;
    int threshold = 2;
};

// What an index.theme says.
struct Index
{
    QStringList parents;
    QList<Folder> folders;
};

// The [Icon Theme] group's parents and folders, and each folder's group; a folder without a size
// is left out.
Index parse(const QByteArray &bytes);

// `folders` less each one holding a theme whose index.theme is there but is not a regular file
// within largestIndex, or whose icon-theme.cache is there but is not a regular file, so that Qt's
// own theme loader, which reads them, never meets one.
QStringList readableFolders(const QStringList &folders);

// Every file of the icon `name` in the first theme that has it, looked for in `folders`: the
// theme `theme` (hicolor when empty), its parents, then hicolor; failing that, the name less its
// last dash-separated part, and so on; failing that, `name` as a picture in `unthemed`. A file that
// is not a regular file within IconFileEngine::largestFile is left out. The folders are looked
// for in what they held when listed, at most a minute before, so a picture put in meanwhile
// shows within a minute, as a folder made meanwhile does.
QList<IconFile> files(const QString &name, const QString &theme, const QStringList &folders,
                      const QStringList &unthemed);

// The icon `name` of Qt's theme and search paths, as files() finds it; null when none.
QIcon icon(const QString &name);

// A picture file as an icon, read through BoundedFile; null when it is not a readable picture.
QIcon pictureIcon(const QString &path);

} // namespace IconTheme
