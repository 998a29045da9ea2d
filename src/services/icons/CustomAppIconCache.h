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

    // Forgets every shaped icon and every remembered identity.
    void removeAll();

    int imageCount() const { return m_images.count(); }
    int identityCount() const { return int(m_identities.size()); }

private:
    // Keyed by picture id, "@" and the side in points: a changed mapping gives another key.
    QCache<QString, QImage> m_images;
    QHash<QString, QString> m_identities;
};
