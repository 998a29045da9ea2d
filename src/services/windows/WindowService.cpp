#include "services/windows/WindowService.h"

#include "model/windows/PinnedWindow.h"
#include "model/windows/WindowPlacement.h"
#include "platform/RunningAppsSource.h"
#include "platform/WindowCapture.h"
#include "platform/WindowControl.h"
#include "services/windows/WindowPreviewWorker.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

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
    QThreadPool::globalInstance()->start([] { WindowPlacement::listingOrder({ u"1"_s, u"2"_s }); });
}

bool WindowService::isTrusted() const
{
    return m_control && m_control->isTrusted();
}

void WindowService::setMessage(const QString &message)
{
    m_message = message;
    Q_EMIT changed();
}

void WindowService::refresh(const std::optional<QString> &bundleId)
{
    cancelPreviews();
    m_generation = QUuid::createUuid();
    m_previews.clear();
    if (!isTrusted()) {
        m_windows.clear();
        setMessage(untrustedMessage);
        return;
    }

    const QList<ControlledWindow> controlled = m_control->windows();
    const QList<RunningApp> apps = m_apps ? m_apps->list() : QList<RunningApp>();
    const qint32 ownPid = qint32(QCoreApplication::applicationPid());
    QList<AccessibleWindow> found;
    QStringList keys;
    for (const RunningApp &app : apps) {
        if (app.pid <= 0 || app.pid == ownPid || app.terminated
            || (bundleId && app.bundleIdentifier != *bundleId)) {
            continue;
        }
        for (const ControlledWindow &window : controlled) {
            if (window.pid != app.pid || !(window.frame.width() > listedWidthAbove)
                || !(window.frame.height() > listedHeightAbove)) {
                continue;
            }
            // A title that cannot be read still names the window; an empty one stays empty.
            const QString title = window.titleReadable ? window.title : untitledWindow;
            found.append(AccessibleWindow { QString::number(app.pid) + u':' + QString::number(window.id), app,
                                            window.id, title, window.frame, window.minimized });
            keys.append(app.name + title);
        }
    }
    m_windows.clear();
    for (const qsizetype index : WindowPlacement::listingOrder(keys)) {
        m_windows.append(found.at(index));
    }
    setMessage(m_windows.isEmpty() ? QStringLiteral("No available windows. Open an app window, then refresh.")
                                   : QString());
}

void WindowService::raise(const AccessibleWindow &window)
{
    if (!isTrusted()) {
        refresh();
        return;
    }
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
    for (const ControlledWindow &window : m_control ? m_control->windows() : QList<ControlledWindow>()) {
        shown.append({ window.id, window.frame, window.shown, window.minimized });
    }
    QList<quint32> first;
    for (qsizetype i = 0; i < m_windows.size() && i < WindowPlacement::previewLimit; ++i) {
        first.append(m_windows.at(i).number);
    }
    const QList<quint32> own = WindowPlacement::ownPixels(shown, m_capture->stackingOrder(),
                                                          m_capture->keepsCoveredPictures(), first);
    QList<PreviewRequest> wanted;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const AccessibleWindow &window = m_windows.at(i);
        if (own.contains(window.number)) {
            wanted.append({ window.id, window.number });
        }
    }
    if (wanted.isEmpty()) {
        return;
    }
    if (!m_previewThread) {
        m_previewThread = new QThread(this);
        m_previewThread->setObjectName(QStringLiteral("window pictures"));
        m_previewWorker = new WindowPreviewWorker(*m_capture);
        m_previewWorker->moveToThread(m_previewThread);
        connect(m_previewWorker, &WindowPreviewWorker::captured, this, &WindowService::takePicture);
        connect(m_previewWorker, &WindowPreviewWorker::failed, this,
                [this](int, const QUuid &generation, const QString &message) {
                    if (generation == m_generation) {
                        setMessage(QStringLiteral("Window previews: ") + message);
                    }
                });
        m_previewThread->start();
    }
    m_previewWorker->setLatest(m_previewJob);
    QMetaObject::invokeMethod(
        m_previewWorker,
        [worker = m_previewWorker, job = m_previewJob, generation = m_generation, wanted] {
            worker->capture(job, generation, wanted);
        },
        Qt::QueuedConnection);
}

void WindowService::takePicture(int job, const QUuid &generation, const QString &id, const QImage &picture)
{
    if (job != m_previewJob || generation != m_generation) {
        return;
    }
    m_previews.insert(id, picture);
    Q_EMIT changed();
}

void WindowService::stopPreviews()
{
    cancelPreviews();
    m_generation = QUuid::createUuid();
    m_previews.clear();
    Q_EMIT changed();
}

void WindowService::setJournal(std::unique_ptr<WindowReservationJournal> journal)
{
    m_journal = std::move(journal);
}
