/*
 * Decides where dropped files go and passes on the paths chosen in a file panel. A drop is cut
 * down to local files and then routed by its horizontal position: sharing and folder targets are
 * dealt with here, and files that hit neither are returned to the caller. Chosen paths leave as
 * signals instead, either for the shelf or as options of one widget.
 */
#include "store/FileDrops.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "platform/Opener.h"
#include "store/FileShelf.h"
#include "store/FolderCopies.h"
#include "store/InstalledApps.h"
#include "store/NearbySharing.h"

#include <QPointer>

FileDrops::FileDrops(InstalledApps &apps, FolderCopies &copies, Opener *opener, FilePicker *picker,
                     QObject *parent)
    : QObject(parent)
    , m_apps(apps)
    , m_copies(copies)
    , m_opener(opener)
    , m_picker(picker)
{
}

QList<QUrl> FileDrops::drop(const QList<QUrl> &urls, double x, const QList<DockWidget> &shown, double spacing)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        // Tested one at a time to keep the URLs themselves, in their order, rather than the
        // converted paths.
        if (!FileShelf::localFiles({ url }).isEmpty()) {
            files.append(url);
        }
    }
    if (files.isEmpty()) {
        return {};
    }
    const DropRouting::Target target = FileShelf::route(x, shown, spacing);
    switch (target.kind) {
    case DropRouting::Target::Kind::airDrop:
        shareNearby(files);
        // An empty result tells the caller that nothing is left to place, whether or not the
        // sharing succeeded.
        return {};
    case DropRouting::Target::Kind::folder:
        copyIntoFolder(files, QUrl::fromLocalFile(target.path));
        return {};
    case DropRouting::Target::Kind::none:
        break;
    }
    return files;
}

void FileDrops::shareNearby(const QList<QUrl> &urls)
{
    const QString sharing = NearbySharing::entry(m_apps.folders());
    if (sharing.isEmpty() || !m_opener) {
        Q_EMIT failed(NearbySharing::unavailableMessage());
        return;
    }
    if (!m_opener->launchEntry(sharing, FileShelf::localFiles(urls))) {
        Q_EMIT failed(NearbySharing::failedMessage());
    }
}

void FileDrops::copyIntoFolder(const QList<QUrl> &urls, const QUrl &folder)
{
    // value(0) gives a default value when the folder URL yields no local path, where first() would
    // need an element.
    m_copies.copy(FileShelf::localFiles(urls), FileShelf::localFiles({ folder }).value(0));
}

void FileDrops::choose(const std::optional<DockWidget> &widget, bool directory, bool apps)
{
    if (!m_picker) {
        return;
    }
    FilePicker::Request request;
    request.directories = directory;
    // Without a widget the choice is for the shelf, which takes several paths, as an app folder
    // does; other widgets take one.
    request.multiple = !widget || widget->kind == QLatin1String("appFolder");
    request.applications = apps;

    const QPointer<FileDrops> self(this);
    // The widget is captured by copy, so the answer goes to the id and kind it had when the panel
    // was asked for.
    m_picker->pick(request, [self, widget](const QStringList &paths) {
        if (!self) {
            return;
        }
        if (!widget) {
            QList<QUrl> urls;
            for (const QString &path : paths) {
                urls.append(QUrl::fromLocalFile(path));
            }
            Q_EMIT self->chosenForShelf(urls);
            return;
        }
        // No choice sends nullopt here. For an app folder, choosing /a and /b sends "/a" as path,
        // then both joined by a newline as paths.
        Q_EMIT self->optionChosen(widget->id, WidgetOption::path,
                                  paths.isEmpty() ? std::nullopt : std::optional(paths.first()));
        if (widget->kind == QLatin1String("appFolder")) {
            Q_EMIT self->optionChosen(widget->id, WidgetOption::paths, paths.join(QLatin1Char('\n')));
        }
    });
}
