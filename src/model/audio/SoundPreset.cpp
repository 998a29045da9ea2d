/*
 * Holds the table of background sounds and looks rows up in it by id. find() and shownRow() scan
 * the one static list that all() builds on its first call, so a pointer from find() stays valid
 * for the rest of the run. Comparison is case-sensitive: "rain" finds a row, "Rain" does not.
 */
#include "model/audio/SoundPreset.h"

const QList<SoundPreset> &SoundPreset::all()
{
    // Each row fills exactly one of its last two fields and leaves the other std::nullopt.
    static const QList<SoundPreset> presets {
        { QStringLiteral("balancedNoise"), QStringLiteral("Balanced Noise"), QStringLiteral("PinkNoise"), NoiseKind::pink, std::nullopt },
        { QStringLiteral("darkNoise"), QStringLiteral("Dark Noise"), QStringLiteral("BrownNoise"), NoiseKind::brown, std::nullopt },
        { QStringLiteral("brightNoise"), QStringLiteral("Bright Noise"), QStringLiteral("WhiteNoise"), NoiseKind::white, std::nullopt },
        { QStringLiteral("ocean"), QStringLiteral("Ocean"), QStringLiteral("Ocean"), std::nullopt, AmbientKind::ocean },
        { QStringLiteral("rain"), QStringLiteral("Rain"), QStringLiteral("Rain"), std::nullopt, AmbientKind::rain },
        { QStringLiteral("stream"), QStringLiteral("Stream"), QStringLiteral("Stream"), std::nullopt, AmbientKind::stream },
        { QStringLiteral("fire"), QStringLiteral("Fire"), QStringLiteral("Fire"), std::nullopt, AmbientKind::fire },
        { QStringLiteral("night"), QStringLiteral("Night"), QStringLiteral("Night"), std::nullopt, AmbientKind::night },
        { QStringLiteral("rainOnRoof"), QStringLiteral("Rain on Roof"), QStringLiteral("RainOnRoof"), std::nullopt, AmbientKind::rainOnRoof },
        { QStringLiteral("train"), QStringLiteral("Train"), QStringLiteral("Train"), std::nullopt, AmbientKind::train },
    };
    return presets;
}

const SoundPreset *SoundPreset::find(QStringView id)
{
    for (const SoundPreset &preset : all()) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

qsizetype SoundPreset::shownRow(QStringView kind)
{
    const QList<SoundPreset> &presets = all();
    for (qsizetype row = 0; row < presets.size(); ++row) {
        if (presets[row].id == kind) {
            return row;
        }
    }
    // Rain's index counted from 0: three noises, ocean, rain. Moving rows in all() means changing
    // this number too. An unmatched kind gives the same 4 as "rain" itself.
    return 4;
}

const QStringList &SoundPreset::extensions()
{
    static const QStringList list { QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("wav"),
        QStringLiteral("mp3"), QStringLiteral("m4a") };
    return list;
}
