#pragma once

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a search widget, laid out like a search field: a magnifying glass and the prompt
// of the web or the file search. It takes no typing; its panel does.
class SearchTile : public TileView
{
    Q_OBJECT

public:
    explicit SearchTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &prompt() const { return m_prompt; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_prompt;
    ThemeColor m_accent;
};
