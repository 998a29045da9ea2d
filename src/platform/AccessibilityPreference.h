#pragma once

#include <QObject>

// What the desktop asks of motion and surfaces for people who need calmer or plainer screens.
struct AccessibilitySettings
{
    // Animations become short fades and hover magnification stays off.
    bool reduceMotion = false;
    // Translucent surfaces and pictures behind them become a flat, solid colour.
    bool reduceTransparency = false;
    // Outlines grow stronger and surfaces solid.
    bool increaseContrast = false;

    bool operator==(const AccessibilitySettings &) const = default;
};

// The desktop's accessibility settings, followed while the program runs.
class AccessibilityPreference : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AccessibilitySettings settings() const = 0;

Q_SIGNALS:
    void changed();
};
