#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/tiles/simple/BasicTile.h"

class NativeProductivity;

// The Mail, Notes and Contacts tile: unread mail, the newest note or the favourite contacts;
// it draws again whenever the service publishes. Until those are drawn, it shows the kind's
// symbol over the widget's title or name.
class NativeProductivityTile : public BasicTile
{
    Q_OBJECT

public:
    NativeProductivityTile(const DockWidget &widget, NativeProductivity &service, QObject *parent = nullptr);
};
