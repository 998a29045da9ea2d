#pragma once

#include "ui/theme/ThemeColor.h"

#include <QWidget>

// A one-point line between two parts of a window (a sidebar and its pane, groups of a list), in
// the text colour at a tenth over whatever lies behind it: a faint grey in either scheme.
class DividerLine : public QWidget
{
public:
    explicit DividerLine(Qt::Orientation orientation, QWidget *parent = nullptr);

    static ThemeColor color();

protected:
    void paintEvent(QPaintEvent *event) override;
};
