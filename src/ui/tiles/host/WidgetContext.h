#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"
#include "ui/theme/Theme.h"

#include <QDateTime>
#include <QString>

class AppStore;

// What a tile view receives for one evaluation: the widget, the store, the instant to draw and
// the widget's catalog definition. A plain value; made fresh for every evaluation.
struct WidgetContext
{
    DockWidget widget;
    AppStore *store = nullptr;
    QDateTime date;
    WidgetDefinition definition;

    // The widget's option for the key exactly as stored (also when empty), else the fallback.
    QString value(const QString &key, const QString &fallback) const;
    // The brightness of the dock surface, from the store's current dock style.
    Theme::Surface surface() const;
    // The widget's title as far as a view shows it, or the kind's catalog name when the title
    // is empty.
    QString titleOrName() const;
};
