#pragma once

#include "model/audio/NoiseGenerator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One of the ten background sounds: a sound file the user installs, or without one, for the
// three noise presets, generated noise of their colour.
struct SoundPreset
{
    // The stable key a player's kind holds.
    QString id;
    // Shown in the picker and on the tile.
    QString name;
    // The file's base name in the Sounds folder, without extension.
    QString file;
    // The noise played when the file is not installed; none for the ambient sounds.
    std::optional<NoiseKind> noise;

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
