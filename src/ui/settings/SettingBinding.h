#pragma once

#include "model/configuration/DockConfiguration.h"

#include <functional>

// A value of the configuration that a settings control shows and changes: how to read it from a
// configuration and how to put a new value into a copy of one. Controls keep no copy of it.
template<typename T>
struct SettingBinding
{
    std::function<T(const DockConfiguration &)> read;
    std::function<void(DockConfiguration &, const T &)> write;

    // A field of the configuration itself.
    static SettingBinding field(T DockConfiguration::*member)
    {
        return { [member](const DockConfiguration &c) { return c.*member; },
                 [member](DockConfiguration &c, const T &value) { c.*member = value; } };
    }

    // A desktop option. While the configuration holds none, it reads the default, and the first
    // write stores a complete set: the defaults with this one change.
    static SettingBinding desktop(T DesktopOptions::*member)
    {
        return { [member](const DockConfiguration &c) { return c.desktopOptions().*member; },
                 [member](DockConfiguration &c, const T &value) {
                     DesktopOptions options = c.desktopOptions();
                     options.*member = value;
                     c.setDesktopOptions(options);
                 } };
    }
};
