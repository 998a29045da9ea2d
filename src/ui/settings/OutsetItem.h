#pragma once

#include <QLayoutItem>

class QBoxLayout;

// A widget's place in a layout for a widget that draws a little beyond the cell it stands for,
// such as an outline stroked on its edge: the layout lays out the cell, and the widget is set
// larger by the margin on every side. The widget's own size hints include the margin.
class OutsetItem : public QWidgetItem
{
public:
    OutsetItem(QWidget *widget, int margin);

    // Puts the widget into the layout at the index as insertWidget() does, taking it in as a
    // child of the layout's widget, in an outset place.
    static void insert(QBoxLayout &layout, int index, QWidget *widget, int margin);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QRect geometry() const override;

private:
    QMargins m_margins;
};
