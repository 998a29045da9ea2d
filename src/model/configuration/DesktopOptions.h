#pragma once

#include "model/spaces/ProfileRule.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Behaviour settings kept inside the configuration. Every key falls back to its default
// when a file is read. Hot keys are virtual key codes with the classic modifier flags
// (Command 256, Shift 512, Option 2048, Control 4096, added together).
struct DesktopOptions
{
    bool hideDuringFullscreen = true;
    bool windowPreviews = false;
    bool reserveSpace = false;
    double revealShowDelay = 0.12;
    double revealHideDelay = 0.65;
    double triggerSize = 3;
    QStringList attachedDisplays;
    QMap<QString, QString> displayNames;
    QString runningAppsPlacement = QStringLiteral("right");
    bool showPinnedWindows = true;
    bool profileSwitcherOnHover = true;
    bool profileSwipe = true;
    bool showMenuBarIcon = true;
    bool reduceTransparency = false;
    bool hideFromScreenCapture = false;
    bool classicMenu = false;
    QString appIconStyle = QStringLiteral("default");
    QMap<QString, QString> customAppIcons;
    QList<ProfileRule> profileRules;
    QMap<QString, QString> displayProfiles;
    QString backgroundImage;
    double backgroundBlur = 12;
    double backgroundDim = 0.2;
    bool commandBarEnabled = true;
    // Ctrl+Alt+Space: Alt+Space alone opens the window menu in GNOME, Plasma and openbox, which
    // keep it for themselves. A stored key stays as stored.
    quint32 commandBarKey = 49;
    quint32 commandBarModifiers = 6144;
    bool dockShortcutEnabled = true;
    bool profileShortcutEnabled = true;
    quint32 shortcutKey = 2;
    quint32 shortcutModifiers = 6400;
    quint32 profileModifiers = 6400;

    bool operator==(const DesktopOptions &) const = default;

    // Absent or null keys take their defaults; a key of the wrong type fails the read.
    static DesktopOptions fromJson(const QJsonObject &object);
    // Writes all 31 keys.
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;
};
