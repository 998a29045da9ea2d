#pragma once

#include "model/configuration/DesktopOptions.h"
#include "model/shell/Shortcut.h"

#include <QList>
#include <QString>
#include <optional>

// Which global hot keys the desktop options ask for, and what a press of each one means.
namespace HotKeyPlan {

// The ids the keys are registered under.
constexpr int dockToggle = 1;
constexpr int commandBar = 2;
// Profiles 0 to 9 are the ids 10 to 19.
constexpr int firstProfile = 10;
constexpr int profileKeys = 10;

struct HotKey
{
    int id = 0;
    Shortcut shortcut;

    bool operator==(const HotKey &) const = default;
};

// The key codes of the digits 0 to 9 on the main row, in digit order.
const QList<quint32> &digitKeys();

// The eight shortcut settings as one text; registering again is needed only when it changes.
QString signature(const DesktopOptions &options);
// The enabled keys in registration order: the docks, the command bar, then the ten profiles.
QList<HotKey> keys(const DesktopOptions &options);
// The profile position a key selects, or none for the other keys.
std::optional<int> profileIndex(int id);

} // namespace HotKeyPlan
