#pragma once

#include <QLabel>

class WidgetPanel;

// What a family without a section of its own shows: a pointer to the widget's settings.
class HintSection : public QLabel
{
    Q_OBJECT

public:
    explicit HintSection(WidgetPanel &panel, QWidget *parent = nullptr);
};
