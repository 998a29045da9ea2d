#include "ui/shell/GlobalHotKeys.h"

#include "model/shell/HotKeyPlan.h"
#include "platform/HotKeys.h"
#include "store/AppStore.h"

GlobalHotKeys::GlobalHotKeys(AppStore &store, HotKeys &keys, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_keys(keys)
{
    connect(&m_keys, &HotKeys::pressed, this, &GlobalHotKeys::press);
}

QString GlobalHotKeys::conflictMessage()
{
    return QStringLiteral(
        "A Halvorn shortcut is already used by another app. Choose a different shortcut in Settings.");
}

void GlobalHotKeys::setup()
{
    const DesktopOptions options = m_store.config().desktopOptions();
    const QString signature = HotKeyPlan::signature(options);
    if (signature == m_signature) {
        return;
    }
    m_keys.clear();
    bool complete = true;
    const QList<HotKeyPlan::HotKey> keys = HotKeyPlan::keys(options);
    for (const HotKeyPlan::HotKey &key : keys) {
        if (!m_keys.add(key.id, key.shortcut)) {
            complete = false;
        }
    }
    // Stored once the keys are registered: a key that failed is tried again at the next change of
    // the settings, not at every layout change, which would take and give back every key each time.
    m_signature = signature;
    // Told until the next message or its dismissal, also once a later registration succeeds.
    if (!complete) {
        m_store.setError(conflictMessage());
    }
}

void GlobalHotKeys::press(int id)
{
    if (id == HotKeyPlan::dockToggle) {
        Q_EMIT docksToggled();
        return;
    }
    if (id == HotKeyPlan::commandBar) {
        Q_EMIT commandBarToggled();
        return;
    }
    const std::optional<int> index = HotKeyPlan::profileIndex(id);
    const QList<DockProfile> &profiles = m_store.config().profiles;
    if (index && *index < profiles.size()) {
        m_store.selectProfile(profiles.at(*index).id);
    }
}
