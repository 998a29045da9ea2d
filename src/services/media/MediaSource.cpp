#include "services/media/MediaSource.h"

using namespace Qt::StringLiterals;

namespace {

// A source added to the enum needs a row here: without one it is missing from the lists, its
// stored name is not recognised, and entry() describes it as the system source.
struct SourceEntry
{
    MediaSource source;
    const char *name;
    QStringView title;
    const char *bundleIdentifier;
    bool browser;
    // What a source that has no player on this desktop is followed as instead.
    MediaSource here;
};

// The separator in the browsers' names is a space, a middle dot and a space. Apple Music, Safari,
// Arc and Dia do not run here; a configuration written elsewhere may still name them.
constexpr SourceEntry sources[] = {
    { MediaSource::system, "system", u"System Now Playing", "", false, MediaSource::system },
    { MediaSource::music, "music", u"Apple Music", "com.apple.Music", false, MediaSource::system },
    { MediaSource::spotify, "spotify", u"Spotify", "com.spotify.client", false, MediaSource::spotify },
    { MediaSource::safari, "safari", u"Safari \u00b7 YouTube", "com.apple.Safari", true,
      MediaSource::chrome },
    { MediaSource::chrome, "chrome", u"Chrome/Chromium \u00b7 YouTube", "com.google.Chrome", true,
      MediaSource::chrome },
    { MediaSource::brave, "brave", u"Brave \u00b7 YouTube", "com.brave.Browser", true, MediaSource::brave },
    { MediaSource::arc, "arc", u"Arc \u00b7 YouTube", "company.thebrowser.Browser", true,
      MediaSource::chrome },
    { MediaSource::dia, "dia", u"Dia \u00b7 YouTube", "company.thebrowser.dia", true, MediaSource::chrome },
};

const SourceEntry &entry(MediaSource source)
{
    for (const SourceEntry &candidate : sources) {
        if (candidate.source == source) {
            return candidate;
        }
    }
    return sources[0];
}

} // namespace

const QList<MediaSource> &allMediaSources()
{
    static const QList<MediaSource> list = [] {
        QList<MediaSource> result;
        for (const SourceEntry &candidate : sources) {
            result.append(candidate.source);
        }
        return result;
    }();
    return list;
}

QString toString(MediaSource source)
{
    return QString::fromLatin1(entry(source).name);
}

const QList<MediaSource> &offeredMediaSources()
{
    static const QList<MediaSource> list = [] {
        QList<MediaSource> result;
        for (const SourceEntry &candidate : sources) {
            // A source is offered when it stands in for itself: Spotify maps to Spotify and is
            // kept, Safari maps to Chrome and is left out.
            if (candidate.here == candidate.source) {
                result.append(candidate.source);
            }
        }
        return result;
    }();
    return list;
}

std::optional<MediaSource> mediaSourceFromString(const QString &raw)
{
    for (const SourceEntry &candidate : sources) {
        if (raw == QLatin1StringView(candidate.name)) {
            return candidate.source;
        }
    }
    return std::nullopt;
}

namespace MediaSources {

QString title(MediaSource source)
{
    return entry(source).title.toString();
}

QString bundleIdentifier(MediaSource source)
{
    return QString::fromLatin1(entry(source).bundleIdentifier);
}

bool isBrowser(MediaSource source)
{
    return entry(source).browser;
}

MediaSource here(MediaSource source)
{
    return entry(source).here;
}

} // namespace MediaSources
