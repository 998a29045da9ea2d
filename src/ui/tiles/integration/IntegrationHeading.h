#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>
#include <QString>

class QPainter;

// The heading row of a connected widget's tile: the kind's small icon when it has a brand
// picture, the title, and at the trailing edge an orange mark when the last fetch failed.
class IntegrationHeading
{
public:
    IntegrationHeading(const DockWidget &widget, WidgetDefinition definition, bool failed);

    // A stock's ticker from the widget's "symbol" option ("AAPL" when absent), otherwise the
    // kind's catalog name; never the widget's own title.
    static QString title(const DockWidget &widget, const WidgetDefinition &definition);

    const QString &title() const { return m_title; }
    double height() const;
    // Draws the row across the rectangle's width, centred in its height.
    void paint(QPainter &painter, const QRectF &row, ColorScheme scheme) const;

private:
    WidgetDefinition m_definition;
    QString m_title;
    bool m_failed;
};
