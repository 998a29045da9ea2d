/*
 * Holds the fixed table of settings sections and finds an entry by its title. The table is built
 * on first use and stays for the life of the program, so references into it remain valid. Its last
 * entry doubles as the answer for unknown titles.
 */
#include "model/settings/SettingsSections.h"

#include "model/settings/SettingsMetrics.h"

using namespace Qt::StringLiterals;

namespace SettingsSections {

const QList<SettingsSectionInfo> &all()
{
    using SettingsMetrics::cardSpacing;
    using SettingsMetrics::wideCardSpacing;
    // About must stay last, since shown() falls back to the last entry rather than searching for
    // it.
    static const QList<SettingsSectionInfo> sections {
        { u"General"_s, u"gearshape"_s, u"Startup, units, and your local configuration."_s, cardSpacing },
        { u"Layout"_s, u"rectangle.3.group"_s,
          u"Where your dock sits and how it works beside the desktop dock."_s, wideCardSpacing },
        { u"Screens"_s, u"display"_s, u"Choose which displays show Halvorn."_s, cardSpacing },
        { u"Dock"_s, u"dock.rectangle"_s, u"Your widgets, favorite apps, and quick access."_s, cardSpacing },
        { u"Profiles"_s, u"square.stack.3d.up"_s, u"A different dock for every part of your day."_s,
          cardSpacing },
        { u"Appearance"_s, u"paintpalette"_s, u"Make every detail feel like yours."_s, wideCardSpacing },
        { u"Shortcuts"_s, u"keyboard"_s, u"Keep your dock one keystroke away."_s, cardSpacing },
        { u"Privacy"_s, u"hand.raised"_s,
          u"Choose what your widgets can access. Data stays on this computer unless you connect a service."_s,
          cardSpacing },
        { about(), u"info.circle"_s, u"Everything useful, one Dock away."_s, wideCardSpacing },
    };
    return sections;
}

const QString &about()
{
    static const QString title = u"About"_s;
    return title;
}

const SettingsSectionInfo &shown(const QString &title)
{
    for (const SettingsSectionInfo &section : all()) {
        if (section.title == title) {
            return section;
        }
    }
    // An empty title, or "general" in lower case, ends here, so callers need no check for a
    // missing section.
    return all().constLast();
}

} // namespace SettingsSections
