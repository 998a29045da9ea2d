#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

// Lays items out left to right at their own sizes and wraps to a new line when the next item
// would pass the right edge: the library's grid, whose cards differ in width. Lines are aligned
// left and items to the top of their line; nothing is stretched.
class WidgetFlowLayout : public QLayout
{
public:
    // The width measured against when none is given.
    static constexpr double unspecifiedWidth = 588;

    struct Positions
    {
        // The given width, and the height down to the bottom of the last line.
        QSizeF size;
        // The top-left corner of each item, in item order.
        QList<QPointF> points;
    };

    // Where items of these sizes go in a line `width` wide. An item never wraps at the start of
    // a line, so one wider than the line stands alone and reaches past its edge; an item whose
    // right edge falls exactly on the width stays on the line.
    static Positions positions(const QList<QSizeF> &items, double width, double horizontalSpacing,
                               double verticalSpacing);

    WidgetFlowLayout(double horizontalSpacing, double verticalSpacing, QWidget *parent = nullptr);
    ~WidgetFlowLayout() override;

    double horizontalSpacing() const { return m_horizontalSpacing; }
    double verticalSpacing() const { return m_verticalSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    // Measured against unspecifiedWidth.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Every pass measures every item afresh: the items are few and cards change size.
    Positions measure(double width) const;

    double m_horizontalSpacing;
    double m_verticalSpacing;
    QList<QLayoutItem *> m_items;
};
