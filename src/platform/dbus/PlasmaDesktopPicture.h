#pragma once

#include "platform/DesktopPictureSetter.h"

#include <QDBusConnection>

// Plasma: its shell's scripting call sets the image of every desktop.
class PlasmaDesktopPicture : public DesktopPictureSetter
{
public:
    explicit PlasmaDesktopPicture(QDBusConnection bus = QDBusConnection::sessionBus());

    bool setsEachDisplay() const override { return false; }
    QCoro::Task<> set(QString path, QString output) override;

    // The script that sets the picture; the path enters it only as a JSON string.
    static QString script(const QString &path);

private:
    QDBusConnection m_bus;
};
