/*
 * Fixed texts for each desktop permission, plus the way back from a stored name. One switch gives
 * the stored name and two more the wording a user reads. Reading a name back walks the list and
 * compares against that same first switch, so the two directions cannot disagree.
 */
#include "model/settings/Permission.h"

using namespace Qt::StringLiterals;

namespace Permissions {

const QList<Permission> &all()
{
    // A permission left out here is also unknown to fromString, which searches only this list.
    static const QList<Permission> cases { Permission::accessibility, Permission::screenRecording,
                                           Permission::microphone, Permission::calendar,
                                           Permission::reminders };
    return cases;
}

QString toString(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return u"accessibility"_s;
    case Permission::screenRecording:
        return u"screenRecording"_s;
    case Permission::microphone:
        return u"microphone"_s;
    case Permission::calendar:
        return u"calendar"_s;
    case Permission::reminders:
        return u"reminders"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new permission lacks a case.
    return {};
}

std::optional<Permission> fromString(const QString &text)
{
    for (const Permission permission : all()) {
        // Case matters and titles do not count: "screenRecording" is found, "Screen Capture" is
        // not.
        if (toString(permission) == text) {
            return permission;
        }
    }
    return std::nullopt;
}

QString title(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return u"Accessibility"_s;
    case Permission::screenRecording:
        return u"Screen Capture"_s;
    case Permission::microphone:
        return u"Microphone"_s;
    case Permission::calendar:
        return u"Calendar"_s;
    case Permission::reminders:
        return u"Reminders"_s;
    }
    return {};
}

QString explanation(Permission permission)
{
    switch (permission) {
    case Permission::accessibility:
        return u"Move and resize windows for Reserve Dock Space, and hide the dock under fullscreen apps."_s;
    case Permission::screenRecording:
        return u"Show a thumbnail of a browser video in the preview widget."_s;
    case Permission::microphone:
        return u"Record local voice memos and show the input level."_s;
    case Permission::calendar:
        return u"Show your events in calendar widgets."_s;
    case Permission::reminders:
        return u"Show and complete reminders from the dock."_s;
    }
    return {};
}

} // namespace Permissions
