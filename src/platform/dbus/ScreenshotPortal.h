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

    // Asks the portal for an interactive capture and moves the picture taken to `path`, or,
    // when that name is taken, to the same name with " 2", " 3", ... before the extension.
    // Completes when the picture is in place or the user gave up. Throws DomainError when the
    // portal cannot be asked or refuses, and when the picture cannot be moved.
    QCoro::Task<> capture(QString path);

private:
    static void place(const QString &taken, const QString &path);

    QDBusConnection m_bus;
};
