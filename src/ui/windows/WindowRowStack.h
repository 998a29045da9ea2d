#pragma once

#include <QList>
#include <QWidget>

// The window switcher's rows, stacked top to bottom with a gap, full width, each as tall as its
// width makes it. A row added at the end is placed alone: the rows above keep their size and
// place, so a long list grows at the same cost at its end as at its start. A row that asks for
// another size is measured again alone, and the rows below it move; all rows are placed again only
// when the width changes or when told to.
class WindowRowStack : public QWidget
{
public:
    explicit WindowRowStack(int spacing, QWidget *parent = nullptr);

    // Places the row, a child of this stack, below the others.
    void append(QWidget *row);
    // Forgets every row; the rows themselves stay as they are.
    void clear();
    // Places every row again, at the height it now has.
    void placeAll();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static int rowHeight(const QWidget &row, int width);
    // Measures the rows that asked for another size, and moves those below a row that changed.
    void placeChanged();

    int m_spacing;
    QList<QWidget *> m_rows;
    // The rows added or laid out again since they were last measured.
    QList<QWidget *> m_changed;
    // The bottom of the rows placed, the widest row's wish and the widest row's least width,
    // kept as rows come and change: the scroll area asks them at every row added.
    int m_height = 0;
    int m_hintWidth = 0;
    int m_minimumWidth = 0;
};
