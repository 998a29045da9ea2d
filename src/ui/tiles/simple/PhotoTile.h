#pragma once

#include "ui/tiles/host/TileView.h"

#include <QImage>
#include <memory>

class BasicTile;
struct WidgetContext;

// The tile of the photos widget: the newest photo covering the tile once the store has loaded
// it, a basic "Photos" tile before that.
class PhotoTile : public TileView
{
    Q_OBJECT

public:
    explicit PhotoTile(const WidgetContext &context, QObject *parent = nullptr);
    ~PhotoTile() override;

    const BasicTile *fallback() const { return m_fallback.get(); }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QImage m_photo;
    std::unique_ptr<BasicTile> m_fallback;
};
