#pragma once

#include "ui/theme/StyledAppIcon.h"
#include "ui/tiles/host/TileView.h"

#include <QString>
#include <memory>
#include <optional>

class BasicTile;
struct WidgetContext;

// The tile of a launcher: the large icon of the app (or other item) at the widget's "path", in
// the dock's app icon style, or a basic "Choose app" tile while no path is set.
class LauncherTile : public TileView
{
    Q_OBJECT

public:
    static constexpr double iconSide = 46;

    explicit LauncherTile(const WidgetContext &context, QObject *parent = nullptr);
    ~LauncherTile() override;

    const QString &path() const { return m_path; }
    const BasicTile *fallback() const { return m_fallback.get(); }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_path;
    mutable std::optional<StyledAppIcon> m_icon;
    std::unique_ptr<BasicTile> m_fallback;
};
