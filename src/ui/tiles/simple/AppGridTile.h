#pragma once

#include "ui/theme/StyledAppIcon.h"
#include "ui/tiles/host/TileView.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class BasicTile;
struct WidgetContext;

// The tile of the running apps: the "Apps" symbol and caption over the icons of the first four,
// in the dock's app icon style: in one row where the tile is wide enough, else two by two; the
// basic "Apps" tile alone while none runs.
class AppGridTile : public TileView
{
    Q_OBJECT

public:
    static constexpr int shownApps = 4;
    static constexpr double iconSide = 22;
    static constexpr double spacing = 4;
    // Two by two under the heading, the icons are smaller so that all fits the tile's height.
    static constexpr double compactSide = 18;
    static constexpr double compactSpacing = 3;

    explicit AppGridTile(const WidgetContext &context, QObject *parent = nullptr);
    ~AppGridTile() override;

    // The process ids of the apps shown, in grid order.
    const QList<qint32> &apps() const { return m_pids; }
    // The tile drawn instead while no app runs; nothing while apps run.
    const BasicTile *fallback() const;
    // Whether a frame this wide shows the icons in one row.
    static bool inOneRow(double width);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QList<qint32> m_pids;
    QString m_mode;
    // Icons keep their grey copies between paints of one evaluation.
    mutable std::vector<StyledAppIcon> m_icons;
    // Also gives the heading its symbol, caption and accent while apps run.
    std::unique_ptr<BasicTile> m_fallback;
};
