#pragma once

#include <QString>

// evolution-data-server's client makes a settings object for the desktop's default sources as it
// reaches the service, and GLib ends the process when that schema is not installed (a session
// whose XDG_DATA_DIRS leaves out the system's share folder): without it the service is never
// asked, and the views that read it say so.
namespace EdsSchema {

// The schemas its client libraries make settings objects of: the registry's, and those of the
// calendar, address book and shared parts they reach once it answers.
inline constexpr const char *clientSchemas[] = {
    "org.gnome.Evolution.DefaultSources",
    "org.gnome.evolution-data-server",
    "org.gnome.evolution-data-server.calendar",
    "org.gnome.evolution-data-server.addressbook",
};

// What a view says about `subject` ("Evolution's calendars") where the schema is missing: one
// sentence saying what to do, since the view offers no button that could help.
inline QString missingSentence(const QString &subject)
{
    return subject
        + QStringLiteral(" can't be read because Evolution's settings schemas aren't found in XDG_DATA_DIRS: "
                         "install evolution-data-server or add its share folder to XDG_DATA_DIRS, then "
                         "start Halvorn again.");
}

} // namespace EdsSchema
