#pragma once

#include "platform/Clock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11DockWindowSystem.h"
#include "platform/x11/X11FullScreenWatcher.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11WindowControl.h"
#include "services/handover/DockPreferences.h"
#include "store/AppStore.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"

#include <QTemporaryDir>
#include <memory>

// A store's docks on the X server the program runs on, shown at once: the real displays, dock
// windows, pointer and full-screen windows, with the docks' preferences in a folder of their own.
// They follow the store's layout as the program's do.
struct X11ShownDocks
{
    QTemporaryDir preferencesFolder;
    DockPreferences preferences { preferencesFolder.path() };
    X11Connection x11;
    X11WindowControl windowControl { x11 };
    X11DisplayList displays { x11, windowControl };
    X11DockWindowSystem windows { x11 };
    X11PointerMonitor pointer { x11 };
    X11FullScreenWatcher fullScreen { x11 };
    std::unique_ptr<DockController> controller;

    explicit X11ShownDocks(AppStore &store)
    {
        controller = std::make_unique<DockController>(
            store, preferences, DockServices { displays, windows, pointer, fullScreen, Clock::system() });
        QObject::connect(&store, &AppStore::layoutChanged, controller.get(), &DockController::refresh);
        controller->setMayShow(true);
    }

    DockPanel *panel(const QString &display = QStringLiteral("screen")) const
    {
        return controller->panel(display);
    }
};
