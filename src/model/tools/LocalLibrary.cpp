#include "model/tools/LocalLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace LocalLibrary {

QList<LocalLibraryItem> list(const QString &folder, const QSet<QString> &extensions)
{
    QList<LocalLibraryItem> items;
    if (extensions.isEmpty()) {
        return items;
    }
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &info : infos) {
        // A link is not a regular file of this folder, even when it points at one.
        if (info.isSymLink() || !info.isFile() || !extensions.contains(info.suffix().toLower())) {
            continue;
        }
        items.append(LocalLibraryItem { QUrl::fromLocalFile(info.filePath()), info.lastModified().toUTC(),
                                        info.size() });
    }
    std::stable_sort(items.begin(), items.end(), [](const LocalLibraryItem &a, const LocalLibraryItem &b) {
        if (a.modified.isValid() != b.modified.isValid()) {
            return a.modified.isValid();
        }
        if (a.modified != b.modified) {
            return a.modified > b.modified;
        }
        // Code points, not UTF-16 units: a name beyond the first plane sorts after U+FFFF.
        return a.url.fileName().normalized(QString::NormalizationForm_D).toUcs4()
            < b.url.fileName().normalized(QString::NormalizationForm_D).toUcs4();
    });
    return items;
}

} // namespace LocalLibrary
