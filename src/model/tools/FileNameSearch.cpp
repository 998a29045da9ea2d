/*
 * Searches a folder tree by name, with one breadth-first walk behind both searches. Each search
 * strips the accents from its needle, and walk() does the same to each name before comparing and
 * passes matches to a visitor, whose return value decides whether to go on. find() stops at its
 * limit and so favours entries near the root; newest() keeps going and holds its best matches in a
 * bounded heap.
 */
#include "model/tools/FileNameSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <algorithm>
#include <limits>
#include <vector>

namespace FileNameSearch {

namespace {

// Without accents, so "resume" finds "Résumé"; case is left to the comparison.
QString withoutMarks(const QString &text)
{
    // Form D splits "é" into "e" and a combining accent, which the loop drops. Letters without a
    // decomposition, such as "ø", stay as they are.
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

namespace {

// Walks the tree breadth-first, names in order (so a search gives the same list each time), and
// hands `visit` each entry whose name holds the needle, until it returns false. The walk ends
// after `walkLimit` entries or when `cancelled` is set.
template<typename Visit>
void walk(const QString &root, const QString &needle, qsizetype walkLimit, const std::atomic<bool> *cancelled,
          Visit visit)
{
    QQueue<QString> folders;
    folders.enqueue(root);
    qsizetype walked = 0;
    while (!folders.isEmpty()) {
        const QString folder = folders.dequeue();
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
        for (const QFileInfo &entry : entries) {
            // The limit counts entries looked at, not matches: with a limit of 2, the third entry
            // ends the walk untested.
            if ((cancelled && cancelled->load(std::memory_order_relaxed)) || walked++ >= walkLimit) {
                return;
            }
            if (withoutMarks(entry.fileName()).contains(needle, Qt::CaseInsensitive) && !visit(entry)) {
                return;
            }
            // Following links could lead back to a parent folder and keep the walk from ending.
            if (entry.isDir() && !entry.isSymLink()) {
                folders.enqueue(entry.filePath());
            }
        }
    }
}

} // namespace

QStringList find(const QString &root, const QString &text, int limit, const std::atomic<bool> *cancelled)
{
    QStringList found;
    const QString needle = withoutMarks(text);
    if (needle.isEmpty() || limit <= 0) {
        return found;
    }
    walk(root, needle, std::numeric_limits<qsizetype>::max(), cancelled, [&](const QFileInfo &entry) {
        found.append(entry.filePath());
        return found.size() < limit;
    });
    return found;
}

QList<QFileInfo> newest(const QString &root, const QString &text, int count, qsizetype walkLimit,
                        const std::atomic<bool> *cancelled)
{
    struct Match
    {
        qint64 modified;
        QFileInfo entry;
    };
    // Used as the heap's "less", this puts the oldest match on top. The path settles equal dates,
    // so the result does not depend on the order of the walk.
    const auto newer = [](const Match &a, const Match &b) {
        if (a.modified != b.modified) {
            return a.modified > b.modified;
        }
        return a.entry.filePath() < b.entry.filePath();
    };
    const QString needle = withoutMarks(text);
    if (needle.isEmpty() || count <= 0) {
        return {};
    }
    // A heap whose top is the oldest kept match, which each newer one replaces.
    std::vector<Match> kept;
    kept.reserve(size_t(count) + 1);
    walk(root, needle, walkLimit, cancelled, [&](const QFileInfo &entry) {
        const QDateTime modified = entry.lastModified();
        // An unreadable date becomes the smallest value and ranks as the oldest.
        Match match { modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                      entry };
        if (qsizetype(kept.size()) < count) {
            kept.push_back(std::move(match));
            // With a count of 2 and dates 5 and 9 kept, a match dated 7 beats the top, 5; pop_heap
            // moves 5 to the back, where 7 overwrites it.
            std::push_heap(kept.begin(), kept.end(), newer);
        } else if (newer(match, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), newer);
            kept.back() = std::move(match);
            std::push_heap(kept.begin(), kept.end(), newer);
        }
        return true;
    });
    // Needs the same comparison as the heap, and leaves the newest first.
    std::sort_heap(kept.begin(), kept.end(), newer);
    QList<QFileInfo> found;
    found.reserve(qsizetype(kept.size()));
    for (Match &match : kept) {
        found.append(std::move(match.entry));
    }
    return found;
}

} // namespace FileNameSearch
