#pragma once

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a workflow: the kind's symbol, the widget's name and how many steps it opens.
class WorkflowTile : public TileView
{
    Q_OBJECT

public:
    explicit WorkflowTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    // "Add steps", "1 step", "3 steps".
    const QString &stepLine() const { return m_stepLine; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_symbol;
    QString m_title;
    QString m_stepLine;
    ThemeColor m_accent;
};
