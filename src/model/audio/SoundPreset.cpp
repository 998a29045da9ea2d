#include "model/audio/SoundPreset.h"

const QList<SoundPreset> &SoundPreset::all()
{
    static const QList<SoundPreset> presets {
        { QStringLiteral("balancedNoise"), QStringLiteral("Balanced Noise"), QStringLiteral("PinkNoise"), NoiseKind::pink },
        { QStringLiteral("darkNoise"), QStringLiteral("Dark Noise"), QStringLiteral("BrownNoise"), NoiseKind::brown },
        { QStringLiteral("brightNoise"), QStringLiteral("Bright Noise"), QStringLiteral("WhiteNoise"), NoiseKind::white },
        { QStringLiteral("ocean"), QStringLiteral("Ocean"), QStringLiteral("Ocean"), std::nullopt },
        { QStringLiteral("rain"), QStringLiteral("Rain"), QStringLiteral("Rain"), std::nullopt },
        { QStringLiteral("stream"), QStringLiteral("Stream"), QStringLiteral("Stream"), std::nullopt },
        { QStringLiteral("fire"), QStringLiteral("Fire"), QStringLiteral("Fire"), std::nullopt },
        { QStringLiteral("night"), QStringLiteral("Night"), QStringLiteral("Night"), std::nullopt },
        { QStringLiteral("rainOnRoof"), QStringLiteral("Rain on Roof"), QStringLiteral("RainOnRoof"), std::nullopt },
        { QStringLiteral("train"), QStringLiteral("Train"), QStringLiteral("Train"), std::nullopt },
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
    return 4;
}

const QStringList &SoundPreset::extensions()
{
    static const QStringList list { QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("wav"),
        QStringLiteral("mp3"), QStringLiteral("m4a") };
    return list;
}
