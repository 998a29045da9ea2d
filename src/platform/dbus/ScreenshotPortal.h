#pragma once

#include <QDBusConnection>
#include <QString>
#include <qcoro/qcorotask.h>

// Interactive screenshots through the desktop portal (org.freedesktop.portal.Screenshot): the
// user chooses what to capture, or cancels, and the portal's picture is copied where it is
// wanted.
class ScreenshotPortal
{
public:
    explicit ScreenshotPortal(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Asks the portal for an interactive capture and copies the picture taken to `path`, which
    // must not exist yet. Completes when the picture is in place or the user gave up. Throws
    // DomainError when the portal cannot be asked or refuses, and when the picture cannot be
    // copied.
    QCoro::Task<> capture(QString path);

private:
    QDBusConnection m_bus;
};
