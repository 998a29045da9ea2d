#pragma once

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

#include <QList>

class RadioService;
struct WidgetContext;

// The tile of the quick toggles: a row of four symbols (Wi-Fi, brightness, radios, sleep)
// standing for the controls of its panel, in the accent. A radio that this computer lacks (no
// Wi-Fi interface, no Bluetooth adapter) is drawn muted, so the row never suggests it is there.
class TogglesTile : public TileView
{
    Q_OBJECT

public:
    // Follows the store's radios when the store reads the machine (not in the library's previews,
    // the rendering modes or tests, which show every radio present).
    explicit TogglesTile(const WidgetContext &context, QObject *parent = nullptr);
    // Follows the given radios.
    TogglesTile(ThemeColor accent, RadioService &radio, QObject *parent = nullptr);

    const ThemeColor &accent() const { return m_accent; }
    // The colour of each symbol, in drawing order.
    QList<ThemeColor> colors() const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    ThemeColor m_accent;
    RadioService *m_radio = nullptr;
};
