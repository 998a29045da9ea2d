#pragma once

#include <QLoggingCategory>

// The services layer's logging categories, one per subsystem that logs. Errors a service catches
// and drops are logged on its subsystem's category; never a credential, a token or an address
// that carries one. (Signposts keep their own "halvorn.performance".)
// Handing the desktop's own dock over and back.
Q_DECLARE_LOGGING_CATEGORY(lcHandover)
// The web services' connections and their credentials.
Q_DECLARE_LOGGING_CATEGORY(lcConnection)
// Pictures: app icons, dock backgrounds and the asset store.
Q_DECLARE_LOGGING_CATEGORY(lcIcons)
// The clipboard history and its capture.
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)
// Now playing: the players, their scripts and the artwork.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
// Software updates: the feed, the download and the installation.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
// System readings and controls: desktop pictures, radios, brightness and the keyboard cleaner.
Q_DECLARE_LOGGING_CATEGORY(lcSystem)
