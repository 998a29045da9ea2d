#pragma once

#include "model/dock/DockMetrics.h"

#include <QWidget>

class QLabel;
class WidgetPanel;
class WidgetTile;

// A clock widget's own tile at a larger size, today's full date and the way to the editor,
// where the time zone is chosen.
class ClockSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tileHeight = 80;

    explicit ClockSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *dateLabel() const { return m_date; }
    WidgetTile *tile() const { return m_tile; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    WidgetTile *m_tile;
    QLabel *m_date;
};

// A progress widget's own tile and today's date with the time.
class ProgressSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tileHeight = int(DockMetrics::tileHeight);

    explicit ProgressSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *dateLabel() const { return m_date; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    WidgetTile *m_tile;
    QLabel *m_date;
};
