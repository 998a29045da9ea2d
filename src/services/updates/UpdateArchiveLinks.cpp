#include "services/updates/UpdateArchiveLinks.h"

#include <deque>

bool UpdateArchiveLinks::add(const QByteArray &name, const QByteArray &target)
{
    if (name.isEmpty() || target.isEmpty() || target.size() > longestTarget || target.startsWith('/')
        || m_folders.contains(name) || m_targets.contains(name)) {
        return false;
    }
    // The path walked so far, from the folder's top, and what is left to walk.
    QByteArrayList walked = name.split('/');
    walked.removeLast();
    std::deque<QByteArray> left;
    for (const QByteArray &part : target.split('/')) {
        left.push_back(part);
    }
    QSet<QByteArray> folders;
    int hops = 0;
    while (!left.empty()) {
        const QByteArray part = std::move(left.front());
        left.pop_front();
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (walked.isEmpty()) {
                return false;
            }
            walked.removeLast();
            continue;
        }
        walked.append(part);
        const QByteArray path = walked.join('/');
        if (const auto link = m_targets.constFind(path); link != m_targets.constEnd()) {
            // An earlier link: its target takes its place, from the folder that holds it.
            if (++hops > mostHops) {
                return false;
            }
            walked.removeLast();
            const QByteArrayList parts = link->split('/');
            left.insert(left.begin(), parts.begin(), parts.end());
        } else if (!left.empty()) {
            folders.insert(path);
        }
    }
    // A target that goes through its own link's name only loops.
    if (folders.contains(name)) {
        return false;
    }
    m_folders.unite(folders);
    m_targets.insert(name, target);
    return true;
}

bool UpdateArchiveLinks::takes(const QByteArray &name) const
{
    for (qsizetype end = name.indexOf('/'); end > 0; end = name.indexOf('/', end + 1)) {
        if (m_targets.contains(name.left(end))) {
            return true;
        }
    }
    return m_targets.contains(name);
}
