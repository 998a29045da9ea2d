#pragma once

#include "ui/tiles/host/TileView.h"

#include <memory>

class BasicTile;
struct WidgetContext;

// The tile of the clipboard: a basic tile of the store's one-line summary of the newest copy.
class ClipboardTile : public TileView
{
    Q_OBJECT

public:
    explicit ClipboardTile(const WidgetContext &context, QObject *parent = nullptr);
    ~ClipboardTile() override;

    const BasicTile &basic() const { return *m_basic; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    std::unique_ptr<BasicTile> m_basic;
};
