#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a files widget (a folder, downloads, recent files, the shelf, screenshots or the
// trash): the kind's large symbol over the widget's name. It stands for the panel, where the
// files are listed, and reads none of the widget's options.
class FilesTile : public TileView
{
    Q_OBJECT

public:
    explicit FilesTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &title() const { return m_title; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_symbol;
    QString m_title;
    bool m_trash;
};
