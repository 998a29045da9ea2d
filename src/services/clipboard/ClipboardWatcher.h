#pragma once

#include <QObject>
#include <QThread>
#include <atomic>

class ClipboardStore;
class Pasteboard;

// Records what the user copies into the clipboard history, once a second while capture is on
// (the history switched on and a clipboard widget shown). What was copied while the history was
// switched off is never recorded: the pasteboard's change count when the switch goes on marks what
// came before. A copy made while only the widget was away is read at the first tick it is back.
//
// A changed clipboard is read and recorded on a thread of the watcher's own, so an owner that
// answers slowly or never holds up nothing else; readings run one after another, in order.
class ClipboardWatcher : public QObject
{
    Q_OBJECT

public:
    // Takes the pasteboard's current count, with the history's switch as it is at this moment.
    // Without a pasteboard it never records anything.
    ClipboardWatcher(Pasteboard *pasteboard, ClipboardStore &history, bool switchedOn,
                     QObject *parent = nullptr);
    // Gives up a reading in progress at once and waits only for its thread to end.
    ~ClipboardWatcher() override;

    // One heartbeat, with the history's switch and whether capture runs: when capturing and the
    // clipboard changed since the last look, has the copy read and recorded. Returns at once.
    void tick(bool switchedOn, bool capturing);

Q_SIGNALS:
    // Recording failed; the sentence is for the user. Emitted on the watcher's thread.
    void failed(const QString &sentence);
    // A reading ended, whether it recorded anything or not. Emitted on the reading's thread.
    void readingEnded();

private:
    // One reading of the clipboard and the recording of what it found; on the reading thread.
    void readOnce();

    Pasteboard *m_pasteboard;
    ClipboardStore &m_history;
    qint64 m_count = 0;
    bool m_switchedOn = false;
    std::atomic_bool m_stop = false;
    // A reading asked for and not yet begun: the one reading covers every change before it.
    std::atomic_bool m_queued = false;
    QThread m_thread;
    QObject m_reading;
};
