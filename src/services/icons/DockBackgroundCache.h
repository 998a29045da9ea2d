#pragma once

#include <QCache>
#include <QImage>
#include <QSet>
#include <QString>
#include <optional>

class AssetStore;

// The dock backgrounds as drawn, rendered once per picture and blur. The store empties it
// whenever the background picture changes. Main thread only.
class DockBackgroundCache
{
public:
    // A rendered background is up to 1024 × 1024 pixels; a few cover every dock and blur in use.
    static constexpr int imageLimit = 8;

    DockBackgroundCache();

    // The one cache the program uses, made on first use.
    static DockBackgroundCache &shared();

    // The background of a stored picture at a blur, rendered on first request; none when the
    // picture is no longer stored or cannot be rendered. A failure is remembered too, so a
    // broken picture is not read and decoded again at every redraw; removeAll() forgets it.
    std::optional<QImage> image(const QString &pictureId, double blur, AssetStore &assets);

    void removeAll();
    int count() const { return m_images.count(); }
    int failures() const { return int(m_failed.size()); }

private:
    // Keyed by picture id, "@" and the blur as decimal text.
    QCache<QString, QImage> m_images;
    // Keys whose render failed.
    QSet<QString> m_failed;
};
