#pragma once

#include <QObject>
#include <QString>

class AppStore;
class HotKeys;

// The program's global hot keys as the desktop options set them: the docks' key, the command
// bar's key and the ten profile digits. Registering again touches the desktop only when the
// shortcut settings changed or a key is still missing.
class GlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    GlobalHotKeys(AppStore &store, HotKeys &keys, QObject *parent = nullptr);

    // Takes the keys the settings ask for; calls with unchanged settings do nothing. A key
    // another program holds is reported in the store's error and tried again when the settings
    // change; once every key is taken, that report is withdrawn.
    void setup();

    static QString conflictMessage();

Q_SIGNALS:
    void docksToggled();
    void commandBarToggled();

private:
    void press(int id);

    AppStore &m_store;
    HotKeys &m_keys;
    // The settings of the last registration.
    QString m_signature;
};
