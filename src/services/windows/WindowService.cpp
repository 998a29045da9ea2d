#include "services/windows/WindowService.h"

#include "model/windows/PinnedWindow.h"
#include "model/windows/WindowPlacement.h"
#include "platform/RunningAppsSource.h"
#include "platform/WindowControl.h"

#include <QCoreApplication>

namespace {

// Windows this size or smaller are not listed: tool strips, splash corners and the like.
constexpr double listedWidthAbove = 40;
constexpr double listedHeightAbove = 30;

} // namespace

const QString WindowService::untrustedMessage = QStringLiteral(
    "Listing and switching individual windows needs a window manager that follows the EWMH standard.");

WindowService::WindowService(WindowControl *control, RunningAppsSource *apps, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_apps(apps)
{
}

WindowService::~WindowService() = default;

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
            found.append(AccessibleWindow { QString::number(app.pid) + u':' + QString::number(window.id), app,
                                            window.id, window.title, window.frame, window.minimized });
            keys.append(app.name + window.title);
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

void WindowService::stopPreviews()
{
    m_generation = QUuid::createUuid();
    m_previews.clear();
    Q_EMIT changed();
}

void WindowService::setJournal(std::unique_ptr<WindowReservationJournal> journal)
{
    m_journal = std::move(journal);
}
