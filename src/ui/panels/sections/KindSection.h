#pragma once

#include <QLabel>

class WidgetPanel;

// The stand-in of a family whose section is not built yet: one line naming the widget's kind.
class KindSection : public QLabel
{
    Q_OBJECT

public:
    explicit KindSection(WidgetPanel &panel, QWidget *parent = nullptr);
};
