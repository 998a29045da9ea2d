#pragma once

#include <QString>

// One entry of the widget catalog: what lists show for a kind, its family and tile width.
struct WidgetDefinition
{
    QString id;
    QString name;
    QString category;
    QString symbol;
    QString family;
    QString asset;
    double width = 0;

    bool operator==(const WidgetDefinition &) const = default;
};
