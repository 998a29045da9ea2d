#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a habit: whether today's habit is done, over the habit's name.
class HabitTile : public TileView
{
    Q_OBJECT

public:
    explicit HabitTile(const WidgetContext &context, QObject *parent = nullptr);

    bool isDone() const { return m_done; }
    const QString &name() const { return m_name; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    bool m_done;
    QString m_name;
};
