#pragma once

#include "model/commandbar/CommandItem.h"
#include "model/dock/RevealSpring.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

// The command bar's results: rows of 44 points, 2 apart, inside 6 points of padding, up to
// maximumHeight and scrolled beyond. Only the rows in view are drawn. When the highlight moves,
// the list scrolls until the highlighted row's bottom edge meets its own, as far as the rows
// allow; smoothly unless the desktop asks for reduced motion.
class CommandBarList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr double rowSpacing = 2;
    static constexpr double padding = 6;
    static constexpr int maximumHeight = 360;
    // Scrolling to the highlighted row: quick, without overshoot.
    static constexpr SpringConstants scrollMotion { 0.25, 1.0 };

    explicit CommandBarList(QWidget *parent = nullptr);
    ~CommandBarList() override;

    // The height of that many rows with their spacing and padding.
    static int contentHeight(qsizetype rows);
    // The list's height for that many rows: all of them up to maximumHeight.
    static int heightFor(qsizetype rows);
    // Where the row lies in the list's content, before scrolling.
    static QRectF rowRect(qsizetype row, double width);

    // New rows with the highlighted one; a moved highlight scrolls, new rows alone do not.
    void setRows(const QList<CommandItem> &rows, int selection);
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    // The row at a point of the viewport, or -1.
    int rowAt(const QPoint &point) const;
    // Where the spring is headed, or the offset at rest.
    int targetOffset() const;

Q_SIGNALS:
    // A row was clicked.
    void clicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void scrollToRow(int row);
    void frame();

    QList<CommandItem> m_rows;
    int m_selection = 0;
    bool m_reduceMotion = false;
    // The scrolling motion, in pixels of offset; the timer runs only while it moves.
    RevealSpring m_spring;
    QTimer m_frames;
    QElapsedTimer m_frameClock;
};
