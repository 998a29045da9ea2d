#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// Sets the desktop picture through the running desktop's own way of doing it.
class DesktopPictureSetter
{
public:
    virtual ~DesktopPictureSetter() = default;

    // Whether one display can get a picture of its own; when not, only every display at once.
    virtual bool setsEachDisplay() const = 0;
    // Sets the image file on the display with the output name (the screen's name), or on every
    // display when output is empty. Throws DomainError with the desktop's refusal.
    virtual QCoro::Task<> set(QString path, QString output) = 0;

    // The setter for the desktop this session runs: GNOME's settings, Plasma's shell, or any
    // X11 desktop's root window.
    static std::unique_ptr<DesktopPictureSetter> forCurrentDesktop();
};
