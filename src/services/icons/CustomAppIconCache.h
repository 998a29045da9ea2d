#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

class AssetStore;
struct DockConfiguration;

// The custom icons the dock draws, shaped once per picture and size and reused on every redraw,
// with the identity of each application path remembered. The store empties it after every
// change of a custom icon. Main thread only.
class CustomAppIconCache
{
public:
    static constexpr int imageLimit = 128;
    // Pictures decoded elsewhere and kept to shape icons from: up to 1024 × 1024 pixels each.
    static constexpr int sourceLimit = 4;
    // Paths remembered before the memo starts over.
    static constexpr int identityLimit = 512;

    CustomAppIconCache();

    // The one cache the program uses, made on first use.
    static CustomAppIconCache &shared();

    // The app identity of an application path, remembered.
    QString identity(const QString &path);

    // The custom icon of an identity, `side` × `side` points drawn from twice as many pixels
    // (device pixel ratio 2); none when the identity has no custom icon or its picture cannot be
    // read or shaped, so the caller shows the app's own icon. Nothing is kept on failure.
    std::optional<QImage> icon(const QString &identity, const DockConfiguration &config, AssetStore &assets,
                               int side);

    // Keeps a picture decoded elsewhere, as AppIconService::decode() decodes it with `fitting`,
    // to shape the picture's icons from, up to that many pixels: the first drawing of a newly
    // chosen icon then decodes nothing on the main thread (a small file may hold a huge picture).
    void keep(const QString &pictureId, const QImage &picture, int fitting);

    // Forgets every shaped icon and every remembered identity. The kept pictures stay: they are
    // named by their digest, so no change of a mapping makes them wrong.
    void removeAll();

    int imageCount() const { return m_images.count(); }
    int identityCount() const { return int(m_identities.size()); }

private:
    // Keyed by picture id, "@" and the side in points: a changed mapping gives another key.
    QCache<QString, QImage> m_images;
    QHash<QString, QString> m_identities;
    struct Source
    {
        QImage picture;
        int fitting;
    };
    // Keyed by picture id.
    QCache<QString, Source> m_sources;
};
