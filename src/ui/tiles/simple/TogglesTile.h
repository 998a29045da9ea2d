#pragma once

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

struct WidgetContext;

// The tile of the quick toggles: a row of four symbols (Wi-Fi, brightness, radios, sleep) in the
// accent, standing for the controls of its panel. It shows no state: the panel does.
class TogglesTile : public TileView
{
    Q_OBJECT

public:
    explicit TogglesTile(const WidgetContext &context, QObject *parent = nullptr);

    const ThemeColor &accent() const { return m_accent; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    ThemeColor m_accent;
};
