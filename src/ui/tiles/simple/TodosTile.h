#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of the to-do list, shared by every to-do widget: how many entries are open and the
// first of them.
class TodosTile : public TileView
{
    Q_OBJECT

public:
    explicit TodosTile(const WidgetContext &context, QObject *parent = nullptr);

    qsizetype openCount() const { return m_open; }
    const QString &headline() const { return m_headline; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    qsizetype m_open;
    QString m_headline;
};
