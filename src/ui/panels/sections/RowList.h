#pragma once

#include <QAccessible>
#include <QListView>

// A list whose rows a delegate draws: however many rows the model holds, only those in view are
// painted, and a row becomes widgets only while it is edited. Every row is as tall as the
// delegate's size for the first says (unless uniform sizes are turned off), less the gap that
// follows it; the list is as tall as its rows up to a limit, then it scrolls. A row is made of parts (a
// button drawn in it, its text) that the pointer presses and clicks as it would controls; to a screen reader
// each row is an element of its own, with the name, state and actions the list gives it.
class RowList : public QListView
{
    Q_OBJECT

public:
    // No part of a row: between parts, or no row at all.
    static constexpr int noPart = 0;

    RowList(int limit, int gap, QWidget *parent = nullptr);

    int limit() const { return m_limit; }
    int gap() const { return m_gap; }
    int rowCount() const;

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where a row is drawn, the gap after it left out, in the viewport's coordinates.
    QRect rowRect(int row) const;
    // The row drawn at a point of the viewport; -1 in a gap and below the rows.
    int rowAt(const QPoint &point) const;
    // Whether the pointer holds the part of the row down, for the delegate to draw it pressed.
    bool isPressed(int row, int part) const;

    // What a screen reader is told of a row. The name is the model's accessible text, else its
    // display text.
    virtual QString rowName(int row) const;
    virtual QString rowDescription(int row) const;
    virtual QAccessible::Role rowRole() const;
    // Adds what the row alone knows (checked, editable) to the state the list gives every row.
    virtual void addRowState(int row, QAccessible::State &state) const;
    virtual QStringList rowActions(int row) const;
    virtual void doRowAction(int row, const QString &action);

protected:
    // The part of `row` at a point of the row, in the row's own coordinates (noPart for none).
    virtual int partAt(int row, const QPoint &point) const;
    // The pointer went down on a part; a click is reported on release.
    virtual void partPressed(int row, int part, const QPoint &point);
    // A press and release on the same part of the same row.
    virtual void partClicked(int row, int part);
    // The pointer moved far enough with a part held down: true when that started a drag.
    virtual bool dragPart(int row, int part);
    // The pointer's shape over a part.
    virtual Qt::CursorShape cursorOver(int row, int part) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void rowsChanged();
    void release();

    int m_limit;
    int m_gap;
    int m_pressedRow = -1;
    int m_pressedPart = noPart;
    QPoint m_pressedAt;
};
