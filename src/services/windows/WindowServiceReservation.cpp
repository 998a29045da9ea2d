// The members of the window service that keep windows clear of fixed docks and put them back.

#include "model/common/AtomicFile.h"
#include "model/common/FileFailure.h"
#include "model/windows/WindowPlacement.h"
#include "platform/WindowControl.h"
#include "services/windows/WindowService.h"

#include <QCoreApplication>

namespace {

// The journal's refusal as it stands; a failed write as what it means, not the system's text.
QString described(const DomainError &failure)
{
    if (const auto *io = dynamic_cast<const IoError *>(&failure)) {
        return FileFailure::sentence(*io);
    }
    return failure.message();
}

} // namespace

void WindowService::reserve(const QList<QRectF> &dockFrames)
{
    if (!isTrusted()) {
        return;
    }
    const std::optional<quint32> active = m_control->activeWindow();
    const std::optional<ControlledWindow> front = active ? m_control->window(*active) : std::nullopt;
    if (!front || front->pid <= 0 || front->pid == qint32(QCoreApplication::applicationPid())) {
        return;
    }
    const qint32 pid = front->pid;
    // Windows left moved by an earlier run go back first, even when there is no dock to keep clear.
    if (m_recoveryPending) {
        restoreReservations();
    }
    const QList<DisplayArea> displays = dockFrames.isEmpty() ? QList<DisplayArea>() : m_control->displays();
    if (displays.isEmpty()) {
        return;
    }
    const ScreenSpace space(displays.first().frame);

    const QList<ControlledWindow> windows = m_control->windows();
    for (const ControlledWindow &window : windows) {
        if (window.pid != pid || !window.shown || window.minimized || window.fullScreen) {
            continue;
        }
        // Each dock is handled from the frame as first read, so a window across two docks is
        // recorded for each of them.
        for (const QRectF &dock : dockFrames) {
            const std::optional<QRectF> target
                = WindowPlacement::clearOfDock(window.frame, dock, displays, space);
            if (!target) {
                continue;
            }
            const std::optional<QDateTime> launch = m_control->launchDate(pid);
            // A window is never moved without a record that finds it again.
            if (!launch || !m_journal || windowNumber(windows, pid, window.frame) != window.id) {
                continue;
            }
            const WindowReservation record { pid, WindowReservation::launchValue(*launch), window.id,
                                             window.frame, *target };
            try {
                m_journal->prepare(record);
            } catch (const DomainError &refusal) {
                setMessage(QStringLiteral("Could not preserve window recovery data: ") + described(refusal));
                continue;
            }
            // The record stays whether or not the move holds; the next recovery settles it.
            setFrame(window.id, *target);
        }
    }
}

void WindowService::restoreReservations()
{
    if (!isTrusted() || !m_journal) {
        return;
    }
    m_recoveryPending = false;
    // The windows the read step found, by record identity, for the apply step.
    QHash<QString, quint32> found;
    try {
        m_journal->recover([&](const WindowReservation &record) { return findReserved(record, found); },
                           [&](const WindowReservation &record) {
                               const auto window = found.constFind(record.id());
                               return window != found.constEnd() && setFrame(*window, record.original);
                           });
    } catch (const DomainError &failure) {
        setMessage(QStringLiteral("Window recovery will be retried: ") + described(failure));
    }
}

ReservationWindowFound WindowService::findReserved(const WindowReservation &record,
                                                   QHash<QString, quint32> &found) const
{
    const std::optional<QDateTime> launch = m_control->launchDate(record.pid);
    // The process ended, or its id now belongs to another launch.
    if (!launch || WindowReservation::launchValue(*launch) != record.launch) {
        return ReservationWindowState::Gone {};
    }
    const std::optional<ControlledWindow> window = m_control->window(record.number);
    if (!window || window->pid != record.pid) {
        return ReservationWindowState::Gone {};
    }
    if (windowNumber(m_control->windows(), record.pid, window->frame) != record.number) {
        return ReservationWindowState::Unavailable {};
    }
    found.insert(record.id(), record.number);
    return ReservationWindowState::Current { window->frame };
}

bool WindowService::setFrame(quint32 window, const QRectF &frame)
{
    const std::optional<ControlledWindow> before = m_control->window(window);
    if (!before) {
        return false;
    }
    if (m_control->moveResize(window, frame)) {
        const std::optional<ControlledWindow> after = m_control->window(window);
        if (after && WindowReservation::near(after->frame, frame)) {
            return true;
        }
    }
    m_control->moveResize(window, before->frame);
    return false;
}

std::optional<quint32> WindowService::windowNumber(const QList<ControlledWindow> &windows, qint32 pid,
                                                   const QRectF &frame)
{
    std::optional<quint32> number;
    for (const ControlledWindow &window : windows) {
        if (window.pid == pid && WindowReservation::near(window.frame, frame)) {
            if (number) {
                return std::nullopt;
            }
            number = window.id;
        }
    }
    return number;
}
