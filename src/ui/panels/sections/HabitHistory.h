#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QWidget>

class QHBoxLayout;

// The seven days ending at a date, each its narrow weekday name in the text's colour over a mint
// check when the habit was done that day, else a muted empty circle. Each day is an item of its own that a
// screen reader names with its date and whether it was completed.
class HabitHistory : public QWidget
{
    Q_OBJECT

public:
    static constexpr int days = 7;
    static constexpr int spacing = 8;
    static constexpr int markSpacing = 5;

    explicit HabitHistory(QWidget *parent = nullptr);

    void set(const DockWidget &widget, const QDateTime &date);
    // Whether each of the seven days, oldest first, was completed.
    QList<bool> completedDays() const;
    // The seven days, oldest first.
    QList<QWidget *> dayItems() const { return m_items; }

private:
    QList<QWidget *> m_items;
};
