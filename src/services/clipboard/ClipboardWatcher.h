#pragma once

#include <QObject>
#include <QThread>
#include <atomic>

class ClipboardStore;
class Pasteboard;

// Records what the user copies into the clipboard history, once a second while the user's
// capture switch is on and a clipboard widget is shown. What was copied while the switch was off
// is never recorded: the pasteboard's change count at the moment it is switched on marks what
// came before. What was copied while no widget showed is recorded once one shows, as long as
// the clipboard still holds it.
//
// A changed clipboard is read and recorded on a thread of the watcher's own, so an owner that
// answers slowly or never holds up nothing else; readings run one after another, in order.
class ClipboardWatcher : public QObject
{
    Q_OBJECT

public:
    // Takes the pasteboard's current count, with the user's switch on or off as it is at this
    // moment, so a copy made before the first tick counts when the switch is on. Without a
    // pasteboard it never records anything.
    ClipboardWatcher(Pasteboard *pasteboard, ClipboardStore &history, bool switchedOn,
                     QObject *parent = nullptr);
    // Gives up a reading in progress at once and waits only for its thread to end.
    ~ClipboardWatcher() override;

    // One heartbeat: when `switchedOn` (the user's capture switch) and `shown` (a clipboard
    // widget is shown) and the clipboard changed since the last look, has the copy read and
    // recorded. Returns at once.
    void tick(bool switchedOn, bool shown);

Q_SIGNALS:
    // Recording failed; the sentence is for the user. Emitted on the watcher's thread.
    void failed(const QString &sentence);
    // A copy was recorded, and the history with it is on disk. Emitted on the watcher's thread.
    void kept();
    // A reading ended, whether it recorded anything or not. Emitted on the reading's thread.
    void readingEnded();

private:
    // One reading of the clipboard and the recording of what it found; on the reading thread.
    void readOnce();

    Pasteboard *m_pasteboard;
    ClipboardStore &m_history;
    qint64 m_count = 0;
    // The switch was off at the last tick: the count is taken afresh when it comes on.
    bool m_switchedOff = false;
    std::atomic_bool m_stop = false;
    // A reading asked for and not yet begun: the one reading covers every change before it.
    std::atomic_bool m_queued = false;
    QThread m_thread;
    QObject m_reading;
};
