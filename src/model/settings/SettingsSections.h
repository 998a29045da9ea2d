#pragma once

#include <QList>
#include <QString>

// The sections of the settings window, in sidebar order. A section is known by its title alone,
// compared exactly; a title that names none of them shows the About section.
struct SettingsSectionInfo
{
    QString title;
    // The system symbol of its sidebar row.
    QString symbol;
    // The line under its title.
    QString description;
    // The space between its cards, in points.
    int cardSpacing = 0;
};

namespace SettingsSections {

// General, Layout, Screens, Dock, Profiles, Appearance, Shortcuts, Privacy, About.
const QList<SettingsSectionInfo> &all();
const QString &about();

// The listed section with exactly this title, or About for any other title.
const SettingsSectionInfo &shown(const QString &title);

} // namespace SettingsSections
