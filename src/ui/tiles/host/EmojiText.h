#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

// The tile of an emoji widget: its emoji text, large, as the user typed it.
class EmojiText : public TileView
{
    Q_OBJECT

public:
    explicit EmojiText(QString text, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_text;
};
