#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

class FilePicker;
class FolderCopies;
class InstalledApps;
class Opener;

// Files given to the dock by a drop or through the open panel: handed to the desktop's sharing
// app, copied into a folder, or passed back for the shelf and the widgets, whose records the
// store keeps. Only local files count. Main thread only.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    FileDrops(InstalledApps &apps, FolderCopies &copies, Opener *opener, FilePicker *picker,
              QObject *parent = nullptr);

    // Files dropped on a dock at x (points along its tile row, the first tile at 0) go to the
    // tile hit among those shown: a nearby-sharing tile or the folder of a files widget take
    // them here; the local files the shelf should keep are returned.
    QList<QUrl> drop(const QList<QUrl> &urls, double x, const QList<DockWidget> &shown, double spacing);
    // Hands local files to the desktop's sharing app for devices nearby, or says none is
    // installed.
    void shareNearby(const QList<QUrl> &urls);
    // Copies each file into the folder under a free name, off the main thread; never overwrites.
    void copyIntoFolder(const QList<QUrl> &urls, const QUrl &folder);
    // Shows the open panel for the widget's path (and, for an app folder, its paths), or for the
    // shelf when no widget is given; the choice arrives in the signals below.
    void choose(const std::optional<DockWidget> &widget, bool directory, bool apps);

Q_SIGNALS:
    void chosenForShelf(const QList<QUrl> &urls);
    // The widget's option as chosen; nothing when the panel was left without a choice.
    void optionChosen(const QUuid &widget, const QString &key, const std::optional<QString> &value);
    void failed(const QString &message);

private:
    InstalledApps &m_apps;
    FolderCopies &m_copies;
    Opener *m_opener;
    FilePicker *m_picker;
};
