#pragma once

#include <QWidget>

class QLabel;
class WidgetPanel;
class WidgetTile;

// The stand-in of a family whose section is not built yet: the widget's own tile at a larger
// size, over its kind's name and category.
class KindSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tileHeight = 80;

    explicit KindSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    WidgetTile *m_tile;
    QLabel *m_name;
    QLabel *m_category;
};
