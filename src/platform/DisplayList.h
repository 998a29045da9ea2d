#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

// One display as the docks see it.
struct DisplayInfo
{
    // Stable across restarts and reconnections; every per-display setting is keyed by it.
    QString id;
    // The older identifier: the decimal number the system gives the display, "0" when none.
    QString legacyId;
    // What people call it.
    QString name;
    // Qt's global coordinates.
    QRect geometry;
    // The geometry less what other programs' panels reserve (the docks' own reservations are
    // not subtracted, so a dock never makes room for itself).
    QRect available;
    bool builtIn = false;
    // Frames a second.
    double refreshRate = 60;
    // Where windows for this display go; null when there is no such screen (tests).
    QPointer<QScreen> screen;
};

// The connected displays.
class DisplayList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // In the system's order, the primary display first.
    virtual QList<DisplayInfo> displays() const = 0;

Q_SIGNALS:
    // A display came or went, or its geometry or free area changed.
    void changed();
};
