#pragma once

#include <QImage>

// The desktop's own folder icon, which folder artwork is cut to: the icon theme's "folder" (the
// name the freedesktop.org icon naming specification gives folders). Each file is read through
// BoundedFile. Safe on any thread: on the main thread the icon is looked up in the theme Qt draws
// from, and other threads use the files the main thread found last.
namespace FolderSilhouette {

// Looks the folder icon up in the current theme. Main thread; the folder icons window does so
// when it opens, before its grid draws anything off the main thread.
void lookUp();

// The theme's folder icon drawn `side` pixels square, its proportions kept and centred, on
// transparency; a null image when the theme has none that reads, or the side is below 1.
QImage mask(int side);

} // namespace FolderSilhouette
