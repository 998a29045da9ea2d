/*
 * Adds or removes the desktop's login item and then records the choice in the configuration.
 */
#include "model/AtomicFile.h"
#include "platform/files/LoginItem.h"
#include "store/AppStore.h"

void AppStore::login(bool enabled)
{
    LoginItem *const item = m_environment.loginItem;
    if (!item) {
        setError(QStringLiteral("Launching at login is not available on this desktop."));
        return;
    }
    try {
        if (enabled) {
            item->add();
        } else {
            item->remove();
        }
    } catch (const IoError &failure) {
        setError((enabled ? QStringLiteral("Halvorn could not be set to launch at login: ")
                          : QStringLiteral("Halvorn could not be kept from launching at login: "))
                 + failure.message() + QLatin1Char('.'));
        return;
    }
    // Reached only after the login item was changed without an error, so a failed attempt leaves
    // the saved setting at its old value.
    DockConfiguration configuration = m_config;
    configuration.launchAtLogin = enabled;
    setConfig(std::move(configuration));
}
