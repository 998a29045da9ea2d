/*
 * Searches an application's windows in order and returns the controls, participant count and
 * duration of the first one that passes the toolbar test. Each window is walked from its root
 * through a growing queue, gathering candidate controls by action, and is judged only once the
 * walk has ended. One deadline and one cancel flag cover all the windows, and both are checked
 * between elements.
 */
#include "services/windows/ZoomInspector.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSet>

namespace {

// Plain text that happens to read like a control's label has another role, so it is never counted
// as a control.
bool isControl(AccessibleRole role)
{
    return role == AccessibleRole::pushButton || role == AccessibleRole::toggleButton
        || role == AccessibleRole::checkBox;
}

// Walks one window; the inspection of the window when it shows the toolbar.
std::optional<ZoomInspection> walkWindow(AccessibleTree &tree, const AccessibleElement &window,
                                         const QDeadlineTimer &deadline, const std::atomic<bool> *cancelled)
{
    // Entries are never removed: `position` marks the next one to read, so the queue's size counts
    // every element found so far.
    QList<AccessibleElement> queue { window };
    qsizetype position = 0;
    std::map<ZoomAction, QList<ZoomControl>> candidates;
    std::optional<int> participants;
    std::optional<QString> duration;

    while (position < ZoomToolbar::elementLimit && position < queue.size() && !deadline.hasExpired()
           && !(cancelled && cancelled->load())) {
        const AccessibleElement element = queue.at(position++);
        const AccessibleRole role = tree.role(element);
        const QStringList texts = tree.texts(element);

        // An element may give the same text more than once; each distinct text is parsed once, and
        // the first that yields a value wins for the whole window.
        QSet<QString> seen;
        for (const QString &text : texts) {
            if (seen.contains(text)) {
                continue;
            }
            seen.insert(text);
            if (!participants) {
                participants = ZoomLabels::participants(text);
            }
            if (!duration) {
                duration = ZoomLabels::duration(text);
            }
        }

        // Only a definite "disabled" rules a control out; an unknown state counts as enabled.
        if (isControl(role) && tree.enabled(element) != std::optional(false)) {
            for (const QString &text : texts) {
                if (const std::optional<ZoomAction> action = ZoomLabels::action(text)) {
                    candidates[*action].append({ text, element });
                    // One element stands for one action at most. Without this, two matching texts
                    // on one button would count as two controls and fail the exactly-one test.
                    break;
                }
            }
        }

        // With a limit of 1,200 and 1,190 elements queued, at most 10 children are asked for; at
        // 1,200 none are, and the walk just finishes the queue.
        const int room = ZoomToolbar::queueLimit - int(queue.size());
        if (room > 0) {
            queue.append(tree.children(element, room));
        }
    }

    const auto count = [&candidates](ZoomAction action) {
        const auto found = candidates.find(action);
        return found == candidates.end() ? qsizetype(0) : found->second.size();
    };
    // One microphone, one video and two share controls pass here, though share itself is then left
    // out of the result as ambiguous.
    if (count(ZoomAction::microphone) != 1 || count(ZoomAction::video) != 1
        || (count(ZoomAction::share) < 1 && count(ZoomAction::leave) < 1)) {
        return std::nullopt;
    }
    ZoomInspection inspection;
    for (const auto &[action, found] : candidates) {
        // Two controls for one action leave its meaning open: neither is offered.
        if (found.size() == 1) {
            inspection.actions.emplace(action, found.constFirst());
        }
    }
    inspection.participants = participants;
    inspection.duration = duration;
    return inspection;
}

} // namespace

ZoomInspection ZoomInspector::inspect(AccessibleTree &tree, qint32 pid, const std::atomic<bool> *cancelled,
                                      int deadlineMs)
{
    const QList<AccessibleElement> windows = tree.windows(pid);
    // Shared by all windows: once it has expired, the remaining ones are left without reading an
    // element and yield nothing.
    const QDeadlineTimer deadline(deadlineMs);
    for (qsizetype i = 0; i < windows.size() && i < ZoomToolbar::windowLimit; ++i) {
        if (std::optional<ZoomInspection> found = walkWindow(tree, windows.at(i), deadline, cancelled)) {
            return *found;
        }
    }
    return {};
}
