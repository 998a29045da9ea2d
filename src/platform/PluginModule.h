#pragma once

#include <QObject>
#include <QString>

// The parts of the program that need large libraries (the calendar service's client, the media
// framework, the HEIC decoder) are modules loaded the first time a view needs them, so an idle
// dock maps none of those libraries. A module is a library named libhalvorn_<name>.so, looked for
// beside the program, in the installed module folder next to it and in the build tree.
namespace PluginModule {

// The root object of the module `name`, loaded on first use and kept for the life of the
// process (the libraries behind a module register types that cannot be unregistered). Null when
// the module cannot be loaded; the reason is logged once. Safe on any thread.
QObject *instance(const QString &name);

// The module's root object as the interface it offers, or null.
template<typename Interface>
Interface *load(const QString &name)
{
    return qobject_cast<Interface *>(instance(name));
}

} // namespace PluginModule
