/*
 * Builds the Privacy pane once, in the constructor, as a stack of cards: toggles bound to
 * configuration values, a row for each permission, the timer alert button, and texts on storage
 * and network use. The toggles read and write through a SettingBinding, while the permission rows
 * fetch their own answers after they are made. A click on the timer alert button goes to the
 * store, and the button's label and enabled state come back from the configuration through
 * follow(). The update text is chosen once, from the feed host in this build's information.
 */
#include "ui/settings/PrivacySection.h"

#include "model/settings/SettingsSections.h"
#include "services/connection/Keychain.h"
#include "services/updates/UpdateConfiguration.h"
#include "store/AppStore.h"
#include "ui/settings/PermissionRow.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The host this build checks for updates, or none when it does not check.
QString feedHost()
{
    // The result is a variant: get_if gives null when it holds something other than a
    // configuration, and the null QString returned then counts as empty in updatesText(). A feed
    // URL without a host ends the same way.
    const auto settings = UpdateConfiguration::read(BuildInfoReader::thisBuild());
    const auto *configuration = std::get_if<UpdateConfiguration>(&settings);
    return configuration ? configuration->feed.host() : QString();
}

} // namespace

PrivacySection::PrivacySection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Privacy"_s).cardSpacing, parent)
    , m_notifications(new QPushButton(this))
{
    add(toggleCard(
        u"Classic Status Menu"_s,
        u"Use the plain menu instead of the panel. The menu is always available on a right-click, and "
        u"is the keyboard path either way."_s,
        SettingBinding<bool>::desktop(&DesktopOptions::classicMenu)));
    // No card for hiding from screen capture: on X11 any client can read any window, so the
    // stored choice could promise nothing.
    add(toggleCard(u"Clipboard History"_s,
                   u"Monitor text copies while a Clipboard widget is active. Up to 30 clips remain local."_s,
                   SettingBinding<bool>::field(&DockConfiguration::clipboardEnabled)));

    auto *permissions
        = new SettingsCard(u"What this desktop lets Halvorn do"_s,
                           u"Nothing here is asked for until you turn on a feature that needs it. "
                           u"Opening this pane asks for nothing."_s);
    for (const Permission permission : Permissions::all()) {
        // The list is empty only on the first pass, so one row alone is told that it is the first.
        // This depends on the append coming after the construction.
        auto *row = new PermissionRow(permission, m_permissions.isEmpty(), store.environment().permissions);
        permissions->add(row);
        m_permissions.append(row);
    }
    add(permissions);

    auto *notifications = new SettingsCard(u"Notifications"_s);
    notifications->add(new SettingsRow(
        u"Timer alerts"_s, u"A notification when a timer finishes. Timers still work without it."_s, true,
        m_notifications));
    m_notifications->setAccessibleName(u"Timer alerts"_s);
    add(notifications);
    // Here this->store() reaches the section's accessor; a bare store would name the constructor's
    // parameter, which the lambda does not capture.
    connect(m_notifications, &QPushButton::clicked, this, [this] { this->store().enableNotifications(); });
    follow([this](const DockConfiguration &c) {
        // The button was made without text, so its label comes from here. Once alerts are enabled
        // the button is disabled, so this pane can turn them on but not off.
        m_notifications->setText(c.notificationsEnabled ? u"Enabled"_s : u"Enable…"_s);
        m_notifications->setEnabled(!c.notificationsEnabled);
    });

    auto *kept = new SettingsCard(u"Where your things are kept"_s);
    // The service attribute the keyring files every item under, as a keyring manager shows it.
    const QString credentials = u"Service credentials go to the keyring (Secret Service) under "_s
        + store.keychain().service()
        + u", never into the settings file, and are removed when the widget that owned them is deleted. An "
          u"exported configuration contains none of them."_s;
    kept->add(new SettingsRow(u"Credentials"_s, credentials, true));
    kept->add(new SettingsRow(u"Settings and clipboard"_s,
                              u"Everything else lives in a folder on this computer. Clipboard history never "
                              u"leaves it and is never exported."_s,
                              false));
    add(kept);

    auto *leaves = new SettingsCard(u"What leaves this computer"_s);
    leaves->add(
        new SettingsRow(u"Only what you connect"_s,
                        u"No analytics, no telemetry, no account. Weather contacts Open-Meteo once you "
                        u"choose a city. A connected widget contacts the exact HTTPS endpoint you "
                        u"configure, and nothing else."_s,
                        true));
    // No update feed is configured for this build: the package manager brings new versions.
    leaves->add(new SettingsRow(u"Software updates"_s, updatesText(feedHost()), false));
    add(leaves);
}

// Static and handed the host, so either wording can be had without building a section. An empty or
// null host selects the package manager text; any other goes into the sentence as it is.
QString PrivacySection::updatesText(const QString &feedHost)
{
    if (feedHost.isEmpty()) {
        return u"Halvorn checks for nothing by itself: your package manager updates it, and Halvorn sends "
               u"nothing "
               u"about this computer."_s;
    }
    return u"Halvorn checks "_s + feedHost
        + u" for a new version once a day, and sends nothing about this computer with the check. You can "
          u"turn "
          u"that off in General."_s;
}
