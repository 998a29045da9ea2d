#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class InstanceServer;
class ScheduledWork;

// Only one copy of the application runs for a user, and the per-user lock decides which: while
// another process holds it, this copy never runs. The holder answers later copies on a local
// socket beside the lock: it tells who it is, comes forward on "activate", opens a file on
// "open" and quits on "quit", and only for peers of the same user. A later copy of the same
// build brings the running one forward and ends; a later build asks an older running one to quit
// and takes its place. The check needs no application object and no session bus, so it runs
// before either is touched; the holder answers from a thread of its own, whatever its main
// thread is doing, and its requests arrive as signals on the main thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Decision
    {
        // Go on launching; nothing else to do.
        proceed,
        // The running copy is this build or a newer one: bring it forward and end this launch.
        activateRunning,
        // The running copy is an older build: ask it to quit, then launch.
        replaceRunning,
    };

    // Which file an executable is, and when it was last written.
    struct ExecutableIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // nanoseconds since the epoch
        bool operator==(const ExecutableIdentity &) const = default;
    };

    struct CopyIdentity
    {
        // The build identity compiled into the program.
        QString build;
        ExecutableIdentity executable;
        bool operator==(const CopyIdentity &) const = default;
    };

    // What the running copy says of itself.
    struct RunningCopy
    {
        // As it was when that copy started.
        CopyIdentity identity;
        qint64 launched = 0; // nanoseconds since the epoch
        // The file at its executable's path is another one now: it has been rebuilt or updated.
        bool replaced = false;
        // It is quitting: it frees the lock once it has ended.
        bool ending = false;
    };

    // Shows the "already running" alert: the message and the informative text.
    using Alert = std::function<void(const QString &message, const QString &informativeText)>;

    // The lock and the socket live in `runtimeFolder` when it is a folder of this user's that
    // nobody else can enter and a socket's path there is short enough; otherwise in a folder
    // "halvorn-<uid>" of `spareParent`, made owner-only and checked. When that name is taken (by
    // a link, a file or someone else's folder), a private folder "halvorn-<uid>-XXXXXX" of
    // `spareParent` with a random ending serves, and every copy finds it through a record in
    // `stateFolder`, a folder of this user's. Without an alert, a modal warning box is shown.
    SingleInstance(QString runtimeFolder, QString spareParent, QString stateFolder,
                   QString build = thisBuild(), Alert alert = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The build identity compiled into this program.
    static QString thisBuild();
    // $XDG_RUNTIME_DIR, empty when it is not set.
    static QString runtimeFolder();
    // Where the spare folder is made: a place every copy of this user sees alike.
    static QString spareFolderParent();
    // This user's cache folder of the program, which records a spare folder of another name.
    static QString stateFolder();
    // The running program's file, read before any application object exists.
    static std::optional<QString> executablePath();

    static Decision decide(const std::optional<RunningCopy> &running, const CopyIdentity &self,
                           bool benchmarking);

    // The start-up check; true when this launch goes on, which it does holding the lock (or
    // running a benchmark, which takes no part). From then on this copy answers later ones. A
    // launch that is handed to the running copy hands it `files` to open (absolute paths), or
    // else asks it to come forward. A holder that cannot answer yet (still starting) is asked
    // again, and one that is quitting is waited for, so no launch is lost; this may take some
    // seconds (running the event loop when there is one). Only a holder that never answers, or
    // never ends, brings up the alert.
    bool resolve(const std::optional<QString> &bundleIdentifier, const std::optional<QString> &executable,
                 bool benchmarking, const QStringList &files = {});
    // True when the file at this copy's executable path is no longer the one it started from.
    bool isStale() const;
    // Starts the executable again as a new copy, which then replaces this one.
    void handOverToTheNewBuild() const;
    // This copy is quitting: from now on later copies wait for it to end and then start,
    // instead of handing their launch to it. Any thread. A quit asked for over the socket counts
    // from the moment it arrives.
    void setEnding() { m_ending = true; }
    // The same, for a signal handler to raise itself (SignalGuard).
    std::atomic<bool> &endingFlag() { return m_ending; }

Q_SIGNALS:
    void activateRequested();
    // A later launch was given a file to open.
    void openRequested(const QString &path);
    void quitRequested();

private:
    QString spareFolder() const;
    std::optional<QString> lockFolder(const QString &socketName) const;
    std::optional<QString> alternativeFolder(const QString &socketName) const;
    bool takeLock();
    // Follows the copy that holds the lock until it takes this launch, frees the lock (true:
    // this copy holds it now) or runs out of time (false, after the alert).
    bool followHolder(const ExecutableIdentity &launchedFrom, const QStringList &files);
    // Hands the launch to the running copy; false when it did not take it.
    bool handOver(const QStringList &files) const;
    void serve();
    // Emits what later launches asked for since the last time, merged.
    void takePending();
    QByteArray identityAnswer() const;
    std::optional<QByteArray> request(const QByteArray &line) const;
    std::optional<RunningCopy> askRunningCopy() const;

    QString m_runtimeFolder;
    QString m_spareParent;
    QString m_stateFolder;
    QString m_build;
    Alert m_alert;
    qint64 m_launched;
    std::optional<QString> m_executable;
    ExecutableIdentity m_launchedFrom;
    QString m_lockPath;
    QString m_socketPath;
    int m_lock = -1;
    std::atomic<bool> m_ending = false;
    // The requests the main thread has not taken yet, merged: it takes them all at once, a moment
    // after the first arrived, so a flood of lines costs it one call in that time, and of the
    // Spaces named meanwhile only the last is opened.
    struct Pending
    {
        bool activate = false;
        std::optional<QString> open;
        bool quit = false;
        // A call to take them is on its way to the main thread.
        bool posted = false;
    };
    std::mutex m_pendingMutex;
    Pending m_pending;
    std::unique_ptr<ScheduledWork> m_settle;
    std::unique_ptr<InstanceServer> m_server;
};
