#pragma once

#include "model/windows/ZoomToolbar.h"
#include "platform/RunningApp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

class AccessibilityBus;
class AppActivator;
class RunningAppsSource;
class WindowCapture;
struct ZoomInspection;

// How Zoom is told among the running apps: by its desktop entry's id or its windows' class.
struct ZoomIdentity
{
    QStringList entryIds { QStringLiteral("Zoom") };
    QStringList windowClasses { QStringLiteral("zoom") };
};

// What the running Zoom meeting offers, read from its meeting toolbar over the desktop's
// accessibility bus: the controls with the labels Zoom shows, the participant count, the
// duration and one status sentence; and pressing a control after a fresh look shows that Zoom
// still offers what the user saw. Walks run on a thread of their own, one at a time; a walk
// that started before the latest disconnect changes nothing. Main thread only.
class ZoomMeetingService : public QObject
{
    Q_OBJECT

public:
    static const QString untrustedMessage;
    static const QString notRunningMessage;
    static const QString noToolbarMessage;
    static const QString changedMessage;
    static const QString refusedMessage;

    // Reads nothing. Without the accessibility bus or the running apps nothing is read.
    explicit ZoomMeetingService(AccessibilityBus *bus = nullptr, RunningAppsSource *apps = nullptr,
                                WindowCapture *capture = nullptr, AppActivator *activator = nullptr,
                                QObject *parent = nullptr);
    // Stops a running walk at its next element and waits for it.
    ~ZoomMeetingService() override;

    // The user's consent to reading Zoom; set by the panel, cleared only by disconnectMeeting().
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    // A walk of Zoom's toolbar is running.
    bool isLoading() const { return m_loading; }
    // The controls Zoom offers now, with the labels it shows; an absent one is not offered.
    const std::map<ZoomAction, QString> &actions() const { return m_actions; }
    std::optional<QString> label(ZoomAction action) const;
    const std::optional<int> &participants() const { return m_participants; }
    const std::optional<QString> &duration() const { return m_duration; }
    // The status sentence; empty when there is nothing to report.
    const QString &error() const { return m_error; }

    // Whether the desktop's accessibility support lets Zoom's toolbar be read.
    bool isTrusted() const;
    // Asks the desktop to switch its accessibility support on.
    void enableAccessibility();
    // Replaces how Zoom is recognised.
    void setIdentity(ZoomIdentity identity) { m_identity = std::move(identity); }
    // Replaces how long one walk may take (1.5 s).
    void setWalkDeadline(int ms) { m_walkDeadlineMs = ms; }

    // Reads Zoom's toolbar again, unless not connected or a walk runs.
    void refresh();
    // Presses the action's control once a fresh walk shows it still reads `expected`.
    void perform(ZoomAction action, const QString &expected);
    // Stops following Zoom and publishes the disconnected, empty state.
    void disconnectMeeting();
    // Publishes a reading as it stands, for previews of a sample meeting.
    void showReading(std::map<ZoomAction, QString> actions, std::optional<int> participants,
                     std::optional<QString> duration);

Q_SIGNALS:
    void changed();

private:
    // A walk's flag that it should stop, shared with the thread that walks.
    using Cancel = std::shared_ptr<std::atomic<bool>>;

    std::optional<RunningApp> findZoom() const;
    void publishEmpty(const QString &error);
    void setLoading(bool loading);
    // Runs the walk on the walking thread and hands its result, on this thread, to `done`
    // unless a disconnect came in between.
    template<typename Done>
    void walk(qint32 pid, Done done);
    void press(ZoomAction action, const QString &expected, const RunningApp &zoom, const ZoomInspection &found);

    AccessibilityBus *m_bus;
    RunningAppsSource *m_apps;
    WindowCapture *m_capture;
    AppActivator *m_activator;
    ZoomIdentity m_identity;
    int m_walkDeadlineMs = ZoomToolbar::deadlineMs;
    QThreadPool m_pool;
    QUuid m_generation = QUuid::createUuid();
    Cancel m_cancel = std::make_shared<std::atomic<bool>>(false);
    // A press is on its way to Zoom: no other starts meanwhile.
    bool m_pressing = false;

    bool m_connected = false;
    bool m_loading = false;
    std::map<ZoomAction, QString> m_actions;
    std::optional<int> m_participants;
    std::optional<QString> m_duration;
    QString m_error;
};
