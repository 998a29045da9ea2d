#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

class NativeProductivity;

// The tile of the Mail, Notes and Quick Contacts widgets: an orange caption with the kind's
// symbol and name, and one line of at most two rows from the reader: the unread count, the
// newest subject, the newest note's title or the first three favourite contacts. It only shows;
// reads start in the panel. It draws again whenever the reader publishes.
class NativeProductivityTile : public TileView
{
    Q_OBJECT

public:
    static constexpr int lineRows = 2;

    NativeProductivityTile(const DockWidget &widget, const NativeProductivity &service,
                           QObject *parent = nullptr);

    // What the line says for the widget, by its family, from the reader as it is.
    static QString line(const DockWidget &widget, const NativeProductivity &service);
    // The rows the line takes in a frame of the width.
    QStringList rows(double width) const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    DockWidget m_widget;
    const NativeProductivity &m_service;
};
