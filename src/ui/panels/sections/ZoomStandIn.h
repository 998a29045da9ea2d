#pragma once

#include <QLabel>

class WidgetPanel;

// Where the Zoom meeting controls go until they are built: one line naming them.
class ZoomStandIn : public QLabel
{
    Q_OBJECT

public:
    explicit ZoomStandIn(WidgetPanel &panel, QWidget *parent = nullptr);
};
