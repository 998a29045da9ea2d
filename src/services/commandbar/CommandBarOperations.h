#pragma once

#include "services/commandbar/CommandSources.h"

#include <QList>
#include <QString>

class ClipboardStore;
class QUrl;

// What the command bar reads from the rest of the program and asks of it. The bar's model goes
// through this rather than the store, so that tests can see what it asks for. Main thread only.
class CommandBarOperations
{
public:
    virtual ~CommandBarOperations() = default;

    // The installed applications as they are now.
    virtual QList<CommandSources::App> apps() const = 0;
    // While the clipboard history is off the bar offers none of its entries.
    virtual bool clipboardEnabled() const = 0;
    virtual ClipboardStore &clipboard() const = 0;
    // Adds a widget of the kind to the dock of the active display, unless that dock is full.
    virtual void addWidget(const QString &kind) = 0;
    // The data folder, which holds command-usage.json.
    virtual QString dataFolder() const = 0;
    // Opens a web address with the desktop's handler for it; false when the desktop has none
    // to start.
    virtual bool openAddress(const QUrl &address) = 0;
};
