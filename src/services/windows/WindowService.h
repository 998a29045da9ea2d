#pragma once

#include "model/configuration/DockWidget.h"
#include "platform/WindowControl.h"
#include "services/windows/AccessibleWindow.h"
#include "services/windows/WindowReservationJournal.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class QThread;
class RunningAppsSource;
class WindowCapture;
class WindowPreviewWorker;

// Lists other apps' windows and raises, minimises, restores and closes them; keeps the windows
// of the app in front clear of fixed docks ("Reserve Dock Space"), journalling every move first
// so that the windows go back on quit, when the option goes off, on wake and after a crash.
// Main thread only.
class WindowService : public QObject
{
    Q_OBJECT

public:
    static const QString untrustedMessage;
    // The title of a window whose own title cannot be read as text.
    static const QString untitledWindow;

    // Reads nothing. Without the window control (a desktop without one) nothing is listed or
    // moved; without running apps nothing is listed; without capture no pictures are taken.
    explicit WindowService(WindowControl *control = nullptr, RunningAppsSource *apps = nullptr,
                           WindowCapture *capture = nullptr, QObject *parent = nullptr);
    ~WindowService() override;

    // The windows of the last refresh, by app name and title.
    const QList<AccessibleWindow> &windows() const { return m_windows; }
    // Preview pictures by window id.
    const QHash<QString, QImage> &previews() const { return m_previews; }
    // The status or failure sentence to show; empty when there is none.
    const QString &message() const { return m_message; }
    // Renewed by every refresh and stopPreviews(): work that started under another is stale.
    const QUuid &generation() const { return m_generation; }

    // Readies listing the windows in order on a pooled thread, once: the App Switcher's tile
    // asks when it is made, so that its panel's first listing waits for nothing.
    void prepareListing();
    // Reads the window list again, of one app only when its desktop-entry id is given, and
    // drops the previews. While the window list and the running apps are the ones read last,
    // windows() stays the list made from them.
    void refresh(const std::optional<QString> &bundleId = std::nullopt);
    // Brings the window to the front, restoring it when it is minimised.
    void raise(const AccessibleWindow &window);
    // Minimises the window, or restores it when it was listed as minimised.
    void minimize(const AccessibleWindow &window);
    void close(const AccessibleWindow &window);
    // The widget that pins the window to the dock, for the store's add-widget operation (which
    // applies its limits); nothing for a window whose app has no desktop entry.
    std::optional<DockWidget> pinnedWidget(const AccessibleWindow &window) const;

    // Whether the window manager lets other apps' windows be listed and switched.
    bool isTrusted() const;
    // Whether this session lets windows' pictures be taken.
    bool canCapture() const;
    // Takes pictures of the first listed windows that show their own pixels now, one after
    // another on a thread of their own; each appears as it arrives. Returns at once.
    void loadPreviews();
    // Stops taking pictures and drops every one.
    void stopPreviews();

    // The reservation journal, or null before the store attaches one.
    WindowReservationJournal *journal() const { return m_journal.get(); }
    void setJournal(std::unique_ptr<WindowReservationJournal> journal);
    bool isRecoveryPending() const { return m_recoveryPending; }

    // Moves the windows of the app in front that cross one of the docks (y-up frames of the
    // docks' ScreenSpace) clear of it, each recorded in the journal before it moves. A recovery
    // still pending runs first.
    void reserve(const QList<QRectF> &dockFrames);
    // Puts back the windows the journal records as moved, unless they were moved since.
    void restoreReservations();

Q_SIGNALS:
    // The list, the previews or the message changed.
    void changed();

private:
    // The lists a refresh read, kept to tell whether the next one reads the same.
    struct ReadLists
    {
        QList<ControlledWindow> windows;
        QList<RunningApp> apps;
        std::optional<QString> bundleId;
    };

    // The windows of the apps (of one app when its desktop-entry id is given) in listing order.
    static QList<AccessibleWindow> listed(const QList<ControlledWindow> &controlled,
                                          const QList<RunningApp> &apps,
                                          const std::optional<QString> &bundleId);
    // Stops the running picture job; its pictures still on their way are dropped.
    void cancelPreviews();
    void takePicture(int job, const QUuid &generation, const QString &id, const QImage &picture);
    void setMessage(const QString &message);
    // Places the window and checks that it holds; otherwise puts it back where it was.
    bool setFrame(quint32 window, const QRectF &frame);
    // The one window of the process at the frame; nothing when none or several are.
    static std::optional<quint32> windowNumber(const QList<ControlledWindow> &windows, qint32 pid,
                                               const QRectF &frame);
    ReservationWindowFound findReserved(const WindowReservation &record,
                                        QHash<QString, quint32> &found) const;

    WindowControl *m_control;
    RunningAppsSource *m_apps;
    WindowCapture *m_capture;
    // The picture thread, made on the first request.
    QThread *m_previewThread = nullptr;
    WindowPreviewWorker *m_previewWorker = nullptr;
    int m_previewJob = 0;
    QList<AccessibleWindow> m_windows;
    // What m_windows was listed from; nothing before the first listing and after a failed one.
    std::optional<ReadLists> m_read;
    QHash<QString, QImage> m_previews;
    QString m_message;
    QUuid m_generation = QUuid::createUuid();
    std::unique_ptr<WindowReservationJournal> m_journal;
    bool m_recoveryPending = true;
    bool m_listingPrepared = false;
};
