#include "services/media/MediaSource.h"

namespace {

struct SourceName
{
    MediaSource source;
    const char *name;
};

constexpr SourceName sourceNames[] = {
    { MediaSource::system, "system" }, { MediaSource::music, "music" },   { MediaSource::spotify, "spotify" },
    { MediaSource::safari, "safari" }, { MediaSource::chrome, "chrome" }, { MediaSource::brave, "brave" },
    { MediaSource::arc, "arc" },       { MediaSource::dia, "dia" },
};

} // namespace

QString toString(MediaSource source)
{
    for (const auto &entry : sourceNames) {
        if (entry.source == source) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

std::optional<MediaSource> mediaSourceFromString(const QString &raw)
{
    for (const auto &entry : sourceNames) {
        if (raw == QLatin1String(entry.name)) {
            return entry.source;
        }
    }
    return std::nullopt;
}
