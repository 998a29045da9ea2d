#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QWidget>

// The seven days ending at a date, each its narrow weekday name over a mint check when the
// habit was done that day, else an empty circle.
class HabitHistory : public QWidget
{
    Q_OBJECT

public:
    static constexpr int days = 7;
    static constexpr int spacing = 8;
    static constexpr double mark = 18;

    explicit HabitHistory(QWidget *parent = nullptr);

    void set(const DockWidget &widget, const QDateTime &date);
    // Whether each of the seven days, oldest first, was completed.
    QList<bool> completedDays() const { return m_done; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QDate> m_dates;
    QList<bool> m_done;
};
