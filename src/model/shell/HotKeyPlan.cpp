/*
 * Turns the shortcut options into a list of hot keys, and a pressed id back into a profile
 * position. The signature covers every option the list is built from, so equal signatures mean
 * equal lists.
 */
#include "model/shell/HotKeyPlan.h"

#include <QStringList>

namespace HotKeyPlan {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const QList<quint32> &digitKeys()
{
    static const QList<quint32> keys { 29, 18, 19, 20, 21, 23, 22, 26, 28, 25 };
    return keys;
}

QString signature(const DesktopOptions &options)
{
    // The separator keeps neighbouring numbers apart: 1 and 23 would otherwise read like 12 and 3.
    return QStringList {
        flag(options.dockShortcutEnabled),         flag(options.profileShortcutEnabled),
        QString::number(options.shortcutKey),      QString::number(options.shortcutModifiers),
        QString::number(options.profileModifiers), flag(options.commandBarEnabled),
        QString::number(options.commandBarKey),    QString::number(options.commandBarModifiers)
    }
        .join(QLatin1Char(':'));
}

QList<HotKey> keys(const DesktopOptions &options)
{
    QList<HotKey> result;
    if (options.dockShortcutEnabled) {
        result.append(HotKey { dockToggle, { options.shortcutKey, options.shortcutModifiers } });
    }
    if (options.commandBarEnabled) {
        result.append(HotKey { commandBar, { options.commandBarKey, options.commandBarModifiers } });
    }
    if (options.profileShortcutEnabled) {
        // Id and key code come from the same digit: digit 3 gets id 13 and key code 20, and
        // profileIndex(13) gives 3 again. digitKeys() must hold at least profileKeys entries.
        for (int digit = 0; digit < profileKeys; ++digit) {
            result.append(
                HotKey { firstProfile + digit, { digitKeys().at(digit), options.profileModifiers } });
        }
    }
    return result;
}

std::optional<int> profileIndex(int id)
{
    if (id < firstProfile) {
        return std::nullopt;
    }
    return id - firstProfile;
}

} // namespace HotKeyPlan
