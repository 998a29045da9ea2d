#pragma once

#include "model/audio/AmbientGenerator.h"
#include "model/audio/NoiseGenerator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One of the ten background sounds: a sound file of the user's in the Sounds folder, named
// after it; without one, the sound made for it here: generated noise of its colour for the three
// noise presets, an ambient sound for the others.
struct SoundPreset
{
    // The stable key a player's kind holds.
    QString id;
    // Shown in the picker and on the tile.
    QString name;
    // The file's base name in the Sounds folder, without extension.
    QString file;
    // What plays without the user's file: noise of a colour, else an ambient sound.
    std::optional<NoiseKind> noise;
    std::optional<AmbientKind> ambient;

    // The ten presets, in the picker's order.
    static const QList<SoundPreset> &all();
    // The first preset whose id is `id`, or null.
    static const SoundPreset *find(QStringView id);
    // The row shown as current for a kind: its own, else Rain's.
    static qsizetype shownRow(QStringView kind);
    // The sound file extensions looked for, in order.
    static const QStringList &extensions();

    bool operator==(const SoundPreset &) const = default;
};
