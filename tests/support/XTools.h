#pragma once

#include <QDebug>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <xcb/xcb.h>

// The X tools the window tests drive the server with (xdotool, xwininfo, xprop).
namespace XTools {

// Runs a tool to its end and gives what it printed. A tool that does not finish is logged; a
// search that finds nothing ends with status 1, which is an answer, not a failure.
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A window's place and size on the screen, by the X server.
inline QRect placeOf(quint64 window)
{
    const QString out = run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    const auto number = [&](const QString &label) {
        return QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"))
            .match(out)
            .captured(1)
            .toInt();
    };
    return QRect(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
                 number(QStringLiteral("Width")), number(QStringLiteral("Height")));
}

// The first shown window whose name matches, with its place on the screen; empty when none is.
inline QRect windowNamed(const QString &name)
{
    const QString id
        = run(QStringLiteral("xdotool"),
              { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name })
              .split(u'\n', Qt::SkipEmptyParts)
              .value(0);
    return id.isEmpty() ? QRect() : placeOf(id.toULongLong());
}

// Where a menu of any program shows on the display in $DISPLAY, empty while none does: a shown
// top-level window that the window manager leaves alone (override-redirect) and that is no tool
// tip. Qt names a menu's window type only for its own menu class.
inline QRect shownMenu()
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(xcb_connect(nullptr, nullptr),
                                                                                     xcb_disconnect);
    xcb_connection_t *const c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    const auto owned = [](auto *reply) {
        return std::unique_ptr<std::remove_pointer_t<decltype(reply)>, void (*)(void *)>(reply, std::free);
    };
    const auto atom = [&](const char *name) {
        const auto found
            = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
        return found ? found->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolTip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // From the top of the stack down.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const auto attributes
            = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !attributes->override_redirect) {
            continue;
        }
        const auto types = owned(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], type, XCB_ATOM_ATOM, 0, 16), nullptr));
        const auto *values = types ? static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get())) : nullptr;
        const int count = types ? xcb_get_property_value_length(types.get()) / 4 : 0;
        if (std::find(values, values + count, toolTip) != values + count) {
            continue;
        }
        const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        // Window managers keep small windows of their own there.
        if (geometry && geometry->width >= 8 && geometry->height >= 8) {
            return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        }
    }
    return {};
}

// Where the X server shows a window's top left corner on the screen, in its pixels; a null point
// when the window is not there.
inline QPoint serverOrigin(quint32 window)
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(xcb_connect(nullptr, nullptr),
                                                                                     xcb_disconnect);
    xcb_connection_t *const c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void *)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr), std::free);
    return at ? QPoint(at->dst_x, at->dst_y) : QPoint();
}

// The name of the window that has the keyboard's focus, as the window manager tells it.
inline QString activeWindowName()
{
    return run(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") })
        .trimmed();
}

} // namespace XTools
