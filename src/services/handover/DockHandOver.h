#pragma once

#include "model/dock/DockLayout.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class DockPreferenceAccess;
class QThread;

// The hand-over of the desktop dock (NativeDockState) on a worker thread of its own. The
// desktop's settings services are each waited for a while per call (dconf up to five seconds,
// plasmashell a second, xfconfd half a second); on the main thread a hung one would stop the
// dock's drawing for that long. Requests are made and answered on the main thread, in order; a
// layout asked for while another still waits its turn replaces that one. A layout that failed
// because its settings service did not answer waits for it: retry() tries it again. The recovery
// file is read, and a crashed run's replayed, on the worker as it starts.
class DockHandOver : public QObject
{
    Q_OBJECT

public:
    // `preferences` is used on the worker only, until this goes; it is made there on its first
    // use where it makes its desktop's objects lazily (DesktopDockPreferences does).
    DockHandOver(const QString &folder, DockPreferenceAccess &preferences, QObject *parent = nullptr);

    // What putting the desktop dock back says where none runs (the layer of our own stands in).
    static QString noDesktopDockSentence();
    // Waits for the request under way; each call to a settings service is bounded, so this ends.
    ~DockHandOver() override;

    // What the worker last answered: the recovery file's problem (until it is replayed or put
    // aside), and the layout the desktop dock was last brought into.
    const std::optional<QString> &recoveryError() const { return m_recoveryError; }
    std::optional<DockLayout> current() const { return m_current; }
    // Every request made so far has been answered.
    bool isSettled() const { return !m_running && m_queue.empty(); }
    // The layout last asked for, when it is not in place because the desktop's settings service
    // did not answer; nothing once it is, or once another failure or layout replaced it.
    std::optional<DockLayout> waitingFor() const { return m_waitingFor; }

    // Brings the desktop dock into the state the layout needs; applied() follows. Asking again
    // for the layout asked for last, or last applied successfully, asks nothing, unless a layout
    // waits for the settings service: then every choice is asked for, so the last one wins.
    void apply(DockLayout layout);
    // Asks again for the layout waitingFor() names, unless a request is under way. A failure that
    // is still the service not answering is not announced again.
    void retry();
    // Puts the recorded values back; restored() follows.
    void restore();
    // Puts the recorded values back before quitting, waiting at most `bound` for the worker (a
    // request already under way first); nothing when they are back, otherwise why not. Requests
    // after this are ignored, and restored() is not sent. When they are not back the recovery file
    // stays, and the next start puts them back.
    std::optional<QString> finish(std::chrono::milliseconds bound);

Q_SIGNALS:
    // The worker has read the recovery file (and replayed a crashed run's); recoveryError() tells
    // what stopped it.
    void started();
    // The layout was applied, or why not.
    void applied(DockLayout layout, const std::optional<QString> &failure);
    // The recorded values were put back, or why not; ownLayer: no desktop dock runs, so they went
    // to the layer of our own.
    void restored(bool ownLayer, const std::optional<QString> &failure);
    // waitingFor() changed.
    void waitingChanged();

private:
    class Worker;
    struct Request
    {
        // None: put the recorded values back.
        std::optional<DockLayout> layout;
        // Asked by retry(), not by a new choice.
        bool retry = false;
    };
    struct Answer
    {
        std::optional<DockLayout> current;
        std::optional<QString> recoveryError;
        std::optional<QString> failure;
        bool ownLayer = false;
        // The settings service left the request's call unanswered.
        bool unanswered = false;
    };

    void next();
    void answered(const Request &request, const Answer &answer);

    std::unique_ptr<QThread> m_thread;
    // Lives on the worker thread; deleted there when it ends.
    Worker *m_worker = nullptr;
    std::deque<Request> m_queue;
    bool m_running = false;
    // The request under way; none while the worker reads the recovery file.
    std::optional<Request> m_runningRequest;
    bool m_finished = false;
    std::optional<QString> m_recoveryError;
    std::optional<DockLayout> m_current;
    std::optional<DockLayout> m_waitingFor;
};
