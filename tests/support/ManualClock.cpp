/*
 * Runs delayed work and clock-step watchers against times that move only by explicit calls.
 * schedule() files an entry due at the monotonic time plus the delay, and advance() runs due
 * entries on the calling thread, setting the clocks to each due time first. The handles given out
 * control what still runs: dropping one cancels its entry or silences its watcher.
 */
#include "support/ManualClock.h"

#include <algorithm>

struct ManualClock::Entry
{
    std::chrono::steady_clock::time_point due;
    quint64 sequence = 0;
    std::function<void()> work;
    bool cancelled = false;
};

// Cancels its entry when destroyed. The weak pointer makes that a no-op once the work has run or
// the clock is gone.
class ManualClock::Handle : public ScheduledWork
{
public:
    explicit Handle(std::weak_ptr<Entry> entry)
        : m_entry(std::move(entry))
    {
    }
    ~Handle() override
    {
        if (const auto entry = m_entry.lock()) {
            entry->cancelled = true;
        }
    }

private:
    std::weak_ptr<Entry> m_entry;
};

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
    , m_entries(std::make_shared<std::vector<std::shared_ptr<Entry>>>())
{
}

ManualClock::~ManualClock() = default;

std::unique_ptr<ScheduledWork> ManualClock::schedule(std::chrono::milliseconds delay,
                                                     std::function<void()> work)
{
    auto entry = std::make_shared<Entry>(Entry { m_monotonic.load() + delay, ++m_sequence, std::move(work) });
    m_entries->push_back(entry);
    return std::make_unique<Handle>(entry);
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const std::chrono::steady_clock::time_point end = m_monotonic.load() + by;
    // The list is searched anew each round, as work may schedule or cancel other work. With
    // entries due 30 and 80 ms from now, advance(100 ms) runs them at 30 and 80 and stops at 100;
    // work added at 30 with a delay of 40 runs at 70 in the same call.
    for (;;) {
        auto &entries = *m_entries;
        std::erase_if(entries, [](const auto &entry) { return entry->cancelled; });
        const auto next = std::min_element(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries.end() || (*next)->due > end) {
            break;
        }
        // Kept alive by this pointer and taken off the list first, since the work may change the
        // list.
        const std::shared_ptr<Entry> entry = *next;
        entries.erase(next);
        // A negative delay gives a due time already past; the clock then stays put instead of
        // going back.
        moveTo(std::max(m_monotonic.load(), entry->due));
        entry->work();
    }
    moveTo(end);
}

void ManualClock::moveTo(std::chrono::steady_clock::time_point to)
{
    // Measured before m_monotonic is overwritten, because the other two times move by the same
    // step.
    const auto by = std::chrono::duration_cast<std::chrono::milliseconds>(to - m_monotonic.load());
    m_now = m_now.addMSecs(by.count());
    m_sinceBoot = m_sinceBoot.load() + by;
    m_monotonic = to;
}

namespace {

class SetWatcher : public ScheduledWork
{
public:
    explicit SetWatcher(std::shared_ptr<std::function<void()>> work)
        : m_work(std::move(work))
    {
    }

private:
    std::shared_ptr<std::function<void()>> m_work;
};

} // namespace

std::unique_ptr<ScheduledWork> ManualClock::whenSet(std::function<void()> work)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    m_setWatchers.push_back(shared);
    return std::make_unique<SetWatcher>(std::move(shared));
}

void ManualClock::stepWallClock(std::chrono::milliseconds by, bool announced)
{
    m_now = m_now.addMSecs(by.count());
    if (announced) {
        announceSet();
    }
}

void ManualClock::sleep(std::chrono::milliseconds by)
{
    m_now = m_now.addMSecs(by.count());
    m_sinceBoot = m_sinceBoot.load() + by;
    announceSet();
}

void ManualClock::announceSet()
{
    std::erase_if(m_setWatchers, [](const auto &watcher) { return watcher.expired(); });
    // A copy: a watcher may come or go while the others run.
    const auto watchers = m_setWatchers;
    for (const auto &watcher : watchers) {
        // Locking skips a watcher dropped earlier in this round and keeps the function alive if it
        // drops its own handle.
        if (const auto work = watcher.lock()) {
            (*work)();
        }
    }
}

int ManualClock::pendingCount() const
{
    // Cancelled entries stay listed until the next advance(), so they are left out here.
    return static_cast<int>(std::count_if(m_entries->begin(), m_entries->end(),
                                          [](const auto &entry) { return !entry->cancelled; }));
}
