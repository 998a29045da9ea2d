/*
 * Lists other apps' windows, acts on them and collects their pictures. refresh() reads windows and
 * apps, has listed() join them by process id, and reports through setMessage(), which emits
 * changed(). loadPreviews() works on the list refresh() left and sends a job to a worker on its
 * own thread; the pictures come back through takePicture(). m_previewJob and m_generation tell
 * current results from outdated ones: the first changes with every cancelled or new job, the
 * second when the pictures are dropped.
 */
#include "services/windows/WindowService.h"

#include "model/common/BackgroundPool.h"
#include "model/windows/PinnedWindow.h"
#include "model/windows/WindowPlacement.h"
#include "platform/RunningAppsSource.h"
#include "platform/WindowCapture.h"
#include "platform/WindowControl.h"
#include "services/usage/PerplexityUsage.h"
#include "services/windows/WindowPreviewWorker.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Windows this size or smaller are not listed: tool strips, splash corners and the like.
constexpr double listedWidthAbove = 40;
constexpr double listedHeightAbove = 30;

} // namespace

const QString WindowService::untitledWindow = QStringLiteral("Untitled window");

const QString WindowService::untrustedMessage = QStringLiteral(
    "Listing and switching individual windows needs a window manager that follows the EWMH standard.");

WindowService::WindowService(WindowControl *control, RunningAppsSource *apps, WindowCapture *capture,
                             QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_apps(apps)
    , m_capture(capture)
{
}

WindowService::~WindowService()
{
    if (m_previewThread) {
        // The picture in hand is finished; nothing after it is started.
        m_previewWorker->setLatest(-1);
        // The order matters: the worker may be deleted from this thread only after wait() has
        // returned, when its own thread no longer runs.
        m_previewThread->quit();
        m_previewThread->wait();
        delete m_previewWorker;
    }
}

void WindowService::prepareListing()
{
    if (m_listingPrepared) {
        return;
    }
    m_listingPrepared = true;
    // The first natural-order comparison loads the collation tables, tens of milliseconds on a
    // machine whose disk cache is cold, and a megabyte that a dock without a window list would
    // keep for nothing: loaded on a pooled thread, they are there for the first listing, when the
    // App Switcher's panel opens.
    BackgroundPool::start([] { WindowPlacement::listingOrder({ u"1"_s, u"2"_s }); });
}

bool WindowService::isTrusted() const
{
    return m_control && m_control->isTrusted();
}

void WindowService::setMessage(const QString &message)
{
    // Emits even when the text is the same, because refresh() relies on this one signal to
    // announce the new list as well.
    m_message = message;
    Q_EMIT changed();
}

void WindowService::refresh(const std::optional<QString> &bundleId)
{
    // Pictures belong to one reading of the list. The old job is stopped and the generation
    // replaced before anything else, so a picture still on its way cannot land in the new list.
    cancelPreviews();
    m_generation = QUuid::createUuid();
    m_previews.clear();
    if (!isTrusted()) {
        m_windows.clear();
        // Forgotten together with the list; otherwise the next trusted refresh could find the same
        // lists again and keep the emptied m_windows.
        m_read.reset();
        setMessage(untrustedMessage);
        return;
    }

    const QList<ControlledWindow> controlled = m_control->windows();
    // Comparing addresses is enough because m_read holds its own share of both lists: their memory
    // cannot be reused while it does, and a change to another copy moves that copy elsewhere. The
    // bundle id is compared too, as it filters the result.
    const QList<RunningApp> apps = m_apps ? m_apps->list() : QList<RunningApp>();
    // The lists are the ones read last time (they are shared until changed): so is what they list.
    if (!(m_read && m_read->bundleId == bundleId && m_read->windows.constData() == controlled.constData()
          && m_read->windows.size() == controlled.size() && m_read->apps.constData() == apps.constData()
          && m_read->apps.size() == apps.size())) {
        m_windows = listed(controlled, apps, bundleId);
        m_read = ReadLists { controlled, apps, bundleId };
    }
    setMessage(m_windows.isEmpty() ? QStringLiteral("No available windows. Open an app window, then refresh.")
                                   : QString());
}

QList<AccessibleWindow> WindowService::listed(const QList<ControlledWindow> &controlled,
                                              const QList<RunningApp> &apps,
                                              const std::optional<QString> &bundleId)
{
    const qint32 ownPid = qint32(QCoreApplication::applicationPid());
    // Maps a process id to its app's place in `apps`. Windows whose process is not in here are
    // dropped, which is how the dock's own windows, the web helper's and those of other bundles
    // are left out. For a process id listed twice the first app counts.
    QHash<qint32, qsizetype> appAt;
    for (qsizetype index = 0; index < apps.size(); ++index) {
        const RunningApp &app = apps.at(index);
        if (app.pid > 0 && app.pid != ownPid && !app.terminated
            && !PerplexityUsage::isHelperProgram(app.executable)
            && (!bundleId || app.bundleIdentifier == *bundleId) && !appAt.contains(app.pid)) {
            appAt.insert(app.pid, index);
        }
    }
    // The windows listed, each by its app's place and its own: apps in their order, each app's
    // windows in the window manager's, which the sort keeps for equal names.
    QList<std::pair<qsizetype, qsizetype>> found;
    for (qsizetype index = 0; index < controlled.size(); ++index) {
        const ControlledWindow &window = controlled.at(index);
        const auto app = appAt.constFind(window.pid);
        // Both limits are exclusive: a window 40 wide is left out however tall it is, and one of
        // 41 by 31 is listed.
        if (app != appAt.cend() && window.frame.width() > listedWidthAbove
            && window.frame.height() > listedHeightAbove) {
            found.append({ *app, index });
        }
    }
    // With apps A, B and windows B1, A1, B2, `found` starts as (1,0), (0,1), (1,2) and becomes
    // (0,1), (1,0), (1,2): A1, B1, B2. A sort that is not stable could swap B1 and B2.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // A title that cannot be read still names the window; an empty one stays empty.
    const auto titled
        = [](const ControlledWindow &window) { return window.titleReadable ? window.title : untitledWindow; };
    // keys and found run in parallel: the places listingOrder() returns for the keys are used as
    // indexes into found.
    QStringList keys;
    keys.reserve(found.size());
    for (const auto &[app, window] : std::as_const(found)) {
        keys.append(apps.at(app).name + titled(controlled.at(window)));
    }
    // Each entry is made once, in its place.
    QList<AccessibleWindow> windows;
    windows.reserve(found.size());
    for (const qsizetype index : WindowPlacement::listingOrder(keys)) {
        const RunningApp &app = apps.at(found.at(index).first);
        const ControlledWindow &window = controlled.at(found.at(index).second);
        windows.append(AccessibleWindow { QString::number(app.pid) + u':' + QString::number(window.id), app,
                                          window.id, titled(window), window.frame, window.minimized });
    }
    return windows;
}

void WindowService::raise(const AccessibleWindow &window)
{
    if (!isTrusted()) {
        refresh();
        return;
    }
    // Brought back from minimized first, then activated. Only the activation decides whether a
    // failure is reported.
    if (window.minimized) {
        m_control->setMinimized(window.number, false);
    }
    if (!m_control->activate(window.number)) {
        setMessage(QStringLiteral("This window could not be raised. It may have closed."));
    }
}

void WindowService::minimize(const AccessibleWindow &window)
{
    if (!isTrusted()) {
        refresh();
        return;
    }
    // A toggle on the state in the caller's copy: a window listed as minimized is restored. When
    // refused, the list and its pictures stay and only the message changes; success reads
    // everything anew.
    if (!m_control->setMinimized(window.number, !window.minimized)) {
        setMessage(QStringLiteral("This app does not allow that window action."));
        return;
    }
    refresh();
}

void WindowService::close(const AccessibleWindow &window)
{
    if (!isTrusted()) {
        refresh();
        return;
    }
    if (!m_control->close(window.number)) {
        setMessage(QStringLiteral("This app does not allow closing that window."));
        return;
    }
    refresh();
}

std::optional<DockWidget> WindowService::pinnedWidget(const AccessibleWindow &window) const
{
    // Without a bundle identifier there is nothing to tie the pinned widget to its app.
    if (window.app.bundleIdentifier.isEmpty()) {
        return std::nullopt;
    }
    return PinnedWindow::widget(window.app.bundleIdentifier, window.app.name, window.title);
}

bool WindowService::canCapture() const
{
    return m_capture && m_capture->isAvailable();
}

void WindowService::cancelPreviews()
{
    // The new number works on both sides: the worker stops before its next window, and
    // takePicture() drops pictures already queued for this thread.
    ++m_previewJob;
    if (m_previewWorker) {
        m_previewWorker->setLatest(m_previewJob);
    }
}

void WindowService::loadPreviews()
{
    if (!canCapture()) {
        return;
    }
    cancelPreviews();
    QList<WindowPlacement::PictureCandidate> shown;
    // Read again instead of taken from m_windows, because ownPixels() is given every window the
    // window manager has, including those the list leaves out, with its present frame and state.
    for (const ControlledWindow &window : m_control ? m_control->windows() : QList<ControlledWindow>()) {
        shown.append({ window.id, window.frame, window.shown, window.minimized });
    }
    QList<quint32> first;
    for (qsizetype i = 0; i < m_windows.size() && i < WindowPlacement::previewLimit; ++i) {
        first.append(m_windows.at(i).number);
    }
    // Only the windows named in this answer are asked for; the others among the first previewLimit
    // rows get no picture.
    const QList<quint32> own = WindowPlacement::ownPixels(shown, m_capture->stackingOrder(),
                                                          m_capture->keepsCoveredPictures(), first);
    QList<PreviewRequest> wanted;
    for (qsizetype i = 0; i < first.size(); ++i) {
        // first was filled from the start of m_windows, so the same index names the same window in
        // both.
        const AccessibleWindow &window = m_windows.at(i);
        if (own.contains(window.number)) {
            wanted.append({ window.id, window.number });
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
    // Made on first need and kept for later jobs. The worker gets no parent, since Qt does not
    // move an object with a parent to another thread; the destructor deletes it instead. Its
    // signals arrive queued, so both receivers run on this object's thread.
    if (!m_previewThread) {
        m_previewThread = new QThread(this);
        m_previewThread->setObjectName(QStringLiteral("window pictures"));
        m_previewWorker = new WindowPreviewWorker(*m_capture);
        m_previewWorker->moveToThread(m_previewThread);
        connect(m_previewWorker, &WindowPreviewWorker::captured, this, &WindowService::takePicture);
        connect(m_previewWorker, &WindowPreviewWorker::failed, this,
                [this](int, const QUuid &generation, const QString &message) {
                    // A failure from before the last refresh() or stopPreviews() must not replace
                    // the present message.
                    if (generation == m_generation) {
                        setMessage(QStringLiteral("Window previews: ") + message);
                    }
                });
        m_previewThread->start();
    }
    // A worker made just above has not heard of this job yet, and capture() would return at its
    // first check.
    m_previewWorker->setLatest(m_previewJob);
    // Queued so that capture() runs on the worker's thread. Everything is captured by value, as
    // the members may have changed by the time it starts.
    QMetaObject::invokeMethod(
        m_previewWorker,
        [worker = m_previewWorker, job = m_previewJob, generation = m_generation, wanted] {
            worker->capture(job, generation, wanted);
        },
        Qt::QueuedConnection);
}

void WindowService::takePicture(int job, const QUuid &generation, const QString &id, const QImage &picture)
{
    // Checked on arrival because a picture may have been queued here before its job was cancelled.
    if (job != m_previewJob || generation != m_generation) {
        return;
    }
    m_previews.insert(id, picture);
    Q_EMIT changed();
}

void WindowService::stopPreviews()
{
    cancelPreviews();
    // The list itself stays; only its pictures go, and loadPreviews() can fetch them again without
    // a refresh.
    m_generation = QUuid::createUuid();
    m_previews.clear();
    Q_EMIT changed();
}

void WindowService::setJournal(std::unique_ptr<WindowReservationJournal> journal)
{
    // Takes ownership; a journal set earlier is destroyed here, so references to its records end
    // with it.
    m_journal = std::move(journal);
}
