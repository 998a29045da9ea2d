#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a quick note: the text kept in the widget's own "text" option under a header.
class NotesTile : public TileView
{
    Q_OBJECT

public:
    explicit NotesTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &text() const { return m_text; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_text;
};
