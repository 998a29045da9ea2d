#include "platform/system/DesktopPermissionProbes.h"

#include "model/common/BlockingPool.h"
#include "platform/audio/SoundServerModule.h"
#include "platform/dbus/DBusCalls.h"
#include "platform/system/DesktopSettings.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdlib>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

template<typename T>
using Freed = std::unique_ptr<T, void (*)(void *)>;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const Freed<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> openDisplay(xcb_window_t &root)
{
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(nullptr, xcb_disconnect);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return connection;
    }
    int screen = 0;
    connection.reset(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(connection.get())) {
        connection.reset();
        return connection;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    root = screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
    return connection;
}

// A window manager that names itself on the root window and supports both the full-screen
// state and moving other clients' windows.
bool windowControl()
{
    xcb_window_t root = XCB_WINDOW_NONE;
    const auto connection = openDisplay(root);
    if (!connection || root == XCB_WINDOW_NONE) {
        return false;
    }
    xcb_connection_t *c = connection.get();
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const Freed<xcb_get_property_reply_t> manager(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
        std::free);
    if (!manager || xcb_get_property_value_length(manager.get()) < 4) {
        return false;
    }
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    const Freed<xcb_get_property_reply_t> atoms(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        std::free);
    if (!atoms) {
        return false;
    }
    const auto *list = static_cast<const xcb_atom_t *>(xcb_get_property_value(atoms.get()));
    const int count = xcb_get_property_value_length(atoms.get()) / int(sizeof(xcb_atom_t));
    const auto offers = [&](xcb_atom_t wanted) {
        return wanted != XCB_ATOM_NONE && std::find(list, list + count, wanted) != list + count;
    };
    return offers(internAtom(c, "_NET_WM_STATE_FULLSCREEN"))
        && offers(internAtom(c, "_NET_MOVERESIZE_WINDOW"));
}

// One pixel of the root window can be read.
bool rootReadable()
{
    xcb_window_t root = XCB_WINDOW_NONE;
    const auto connection = openDisplay(root);
    if (!connection || root == XCB_WINDOW_NONE) {
        return false;
    }
    xcb_connection_t *c = connection.get();
    const Freed<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, 1, 1, ~0u), nullptr),
        std::free);
    return image != nullptr;
}

// The sound server this session uses answers (it is never started for the question) and has a
// source that is not the monitor of an output; asked through the sound server module, loaded
// with the first question.
bool recordingSource()
{
    SoundServerModule *module = SoundServerModule::load();
    return module && module->recordingSource();
}

std::optional<SystemSettings::Page> pageOf(Permission permission)
{
    if (permission == Permission::microphone) {
        return SystemSettings::Page::sound;
    }
    return std::nullopt;
}

// The bus's own names, kept out of the coroutine's body, where GCC 12 mishandles string literals.
QString busService()
{
    return u"org.freedesktop.DBus"_s;
}

QString busPath()
{
    return u"/org/freedesktop/DBus"_s;
}

QString hasOwner()
{
    return u"NameHasOwner"_s;
}

QVariantList calendarName()
{
    return { DesktopPermissionProbes::calendarService() };
}

QString listActivatable()
{
    return u"ListActivatableNames"_s;
}

// The X server and the sound server answer in their own time, away from the main thread; an X
// server that never answers holds none of the shared pool's threads.
QCoro::Task<std::optional<bool>> offThread(bool (*probe)())
{
    static QThreadPool &probes = BlockingPool::make(3);
    const bool answer = co_await QtConcurrent::run(&probes, probe);
    co_return answer;
}

} // namespace

DesktopPermissionProbes::DesktopPermissionProbes(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QString DesktopPermissionProbes::calendarService()
{
    return u"org.gnome.evolution.dataserver.Calendar8"_s;
}

QCoro::Task<std::optional<bool>> DesktopPermissionProbes::granted(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return offThread(windowControl);
    case Permission::screenRecording:
        return offThread(rootReadable);
    case Permission::microphone:
        return offThread(recordingSource);
    case Permission::calendar:
    case Permission::reminders:
        break;
    }
    return calendarReachable();
}

QCoro::Task<std::optional<bool>> DesktopPermissionProbes::calendarReachable()
{
    if (!m_bus.isConnected()) {
        co_return false;
    }
    // Asking whether the name has an owner, or could have one, starts nothing.
    const QVariantList name = calendarName();
    const QDBusMessage owner
        = co_await DBusCalls::call(m_bus, busService(), busPath(), busService(), hasOwner(), name);
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool()) {
        co_return true;
    }
    const QDBusMessage activatable
        = co_await DBusCalls::call(m_bus, busService(), busPath(), busService(), listActivatable());
    if (activatable.type() != QDBusMessage::ReplyMessage) {
        co_return std::nullopt;
    }
    co_return activatable.arguments().value(0).toStringList().contains(calendarService());
}

bool DesktopPermissionProbes::canReveal(Permission permission) const
{
    const std::optional<SystemSettings::Page> page = pageOf(permission);
    return page && !DesktopSettings::installed(*page).isEmpty();
}

bool DesktopPermissionProbes::reveal(Permission permission)
{
    const std::optional<SystemSettings::Page> page = pageOf(permission);
    return page && SystemSettings::system().open(*page);
}
