#pragma once

#include "ui/theme/StyledAppIcon.h"
#include "ui/tiles/host/TileView.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class BasicTile;
struct WidgetContext;

// The tile of the running apps: the icons of the first four, two by two, in the dock's app icon
// style; the basic "Apps" tile while none runs.
class AppGridTile : public TileView
{
    Q_OBJECT

public:
    static constexpr int shownApps = 4;
    static constexpr int columns = 2;
    static constexpr double iconSide = 22;
    static constexpr double spacing = 4;

    explicit AppGridTile(const WidgetContext &context, QObject *parent = nullptr);
    ~AppGridTile() override;

    // The process ids of the apps shown, in grid order.
    const QList<qint32> &apps() const { return m_pids; }
    // The tile drawn instead while no app runs; nothing while apps run.
    const BasicTile *fallback() const { return m_fallback.get(); }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QList<qint32> m_pids;
    QString m_mode;
    // Icons keep their grey copies between paints of one evaluation.
    mutable std::vector<StyledAppIcon> m_icons;
    std::unique_ptr<BasicTile> m_fallback;
};
