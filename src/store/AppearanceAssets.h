#pragma once

#include "model/configuration/DockConfiguration.h"
#include "platform/RunningApp.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class AssetStore;

// Custom app icons and the dock's background picture, kept in the picture store while the
// configuration holds their ids. Each change returns the new desktop options for the store to
// assign; pictures nothing refers to any more then move to the picture store's archive.
class AppearanceAssets
{
public:
    // The side a custom icon is shaped at to prove that the picture can become one.
    static constexpr int provingSide = 512;

    // Only the application's own store archives pictures (`archives`): a test's or a preview's
    // configuration is not the one that uses the pictures in the data folder.
    AppearanceAssets(AssetStore &assets, bool archives);

    // The options with the picture as the icon of the app with this identity; a picture already
    // stored is reused. Throws DomainError (an empty identity, a picture that cannot become an
    // icon or that the picture store refuses). When `proven`, the caller has shaped the picture
    // at the size this checks (off the main thread: a large picture takes a second to decode),
    // and only its header is checked here.
    DesktopOptions withCustomIcon(DesktopOptions options, const QByteArray &bytes, const QString &filename,
                                  const QString &identity, bool proven = false);
    // The options without the app's custom icon, or nothing when it had none.
    std::optional<DesktopOptions> withoutCustomIcon(DesktopOptions options, const QString &identity) const;
    // The options with the picture behind the dock. Only the picture's header is checked (its
    // format and size): a caller decodes the picture first, off the main thread when it may be
    // large (DockBackgroundService::image). Throws DomainError (no picture, a damaged header, or
    // a picture that the picture store refuses).
    DesktopOptions withBackground(DesktopOptions options, const QByteArray &bytes, const QString &filename);
    // The options without a background, or nothing when there was none.
    std::optional<DesktopOptions> withoutBackground(DesktopOptions options) const;

    // After a change: drops what the icon and background caches drew, and archives every stored
    // picture the options no longer use. Failures delete nothing and are tried again next time.
    void iconsChanged(const DesktopOptions &options);
    void backgroundChanged(const DesktopOptions &options);
    // Archives every stored picture the options do not use.
    void collectUnused(const DesktopOptions &options);

    // An app's icon, `side` × `side` points drawn from twice as many pixels: its custom icon when
    // it has one, else the system's icon. Needs the GUI application.
    QImage appIcon(const DockConfiguration &configuration, const QString &path, int side) const;
    QImage appIcon(const DockConfiguration &configuration, const RunningApp &app, int side) const;

private:
    AssetStore &m_assets;
    bool m_archives;
};
