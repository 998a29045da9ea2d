#include "model/tools/FileNameSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QQueue>

namespace FileNameSearch {

namespace {

// Without accents, so "resume" finds "Résumé"; case is left to the comparison.
QString withoutMarks(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded.append(c);
        }
    }
    return folded;
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isSpaceOrTab);
}

QStringList find(const QString &root, const QString &text, int limit, const std::atomic<bool> *cancelled)
{
    QStringList found;
    const QString needle = withoutMarks(text);
    if (needle.isEmpty() || limit <= 0) {
        return found;
    }
    QQueue<QString> folders;
    folders.enqueue(root);
    while (!folders.isEmpty()) {
        const QString folder = folders.dequeue();
        // Names in order, so a search gives the same list each time.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
        for (const QFileInfo &entry : entries) {
            if (cancelled && cancelled->load(std::memory_order_relaxed)) {
                return found;
            }
            if (withoutMarks(entry.fileName()).contains(needle, Qt::CaseInsensitive)) {
                found.append(entry.filePath());
                if (found.size() >= limit) {
                    return found;
                }
            }
            if (entry.isDir() && !entry.isSymLink()) {
                folders.enqueue(entry.filePath());
            }
        }
    }
    return found;
}

} // namespace FileNameSearch
