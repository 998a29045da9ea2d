#pragma once

#include "model/configuration/DockWidget.h"
#include "model/configuration/TodoItem.h"

#include <QDate>
#include <QList>
#include <QString>

// The texts and counts of the small productivity, workflow and search tiles, worked out from
// values alone so that each reads the same wherever the tile is drawn.
namespace TileCaptions {

// A number cut toward zero to a whole number, limited to the signed 64-bit range; 0 when it
// is no finite number.
qint64 whole(double value);

// The to-do entries not yet completed, in list order.
QList<TodoItem> openTodos(const QList<TodoItem> &todos);
// The first open entry's text, or the line shown while nothing is open.
QString todoHeadline(const QList<TodoItem> &todos);

// The glasses a water widget aims at per day: its "goal", 8 when absent or unreadable.
qint64 waterGoal(const DockWidget &widget);
// "3 / 8": glasses counted today against the goal.
QString waterLine(qint64 count, qint64 goal);

// Whether the habit's "day" option names the given day: in the store's day key ("2026-3-7")
// or zero-padded ("2026-03-07"), the form the habit's own panel writes.
bool habitDone(const DockWidget &widget, const QDate &today);
// The habit's name: its "habit" option as stored, "Daily habit" when absent.
QString habitName(const DockWidget &widget);

// "Add steps" for a workflow without steps, else "1 step", "2 steps", ...
QString stepLine(qsizetype steps);

// The prompt of a search tile: the web search's, or the file search's for every other kind.
QString searchPrompt(const QString &kind);

} // namespace TileCaptions
