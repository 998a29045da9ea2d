#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

// Where a widget stands in its window, in points.
inline QRect windowRect(const QWidget &widget)
{
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

// The room between two widgets in points: from the right edge of `first` to the left edge of
// `second` when they stand side by side, from the bottom of `first` to the top of `second` when
// they are stacked.
inline int gapBetween(const QWidget &first, const QWidget &second, Qt::Orientation orientation)
{
    const QRect a = windowRect(first);
    const QRect b = windowRect(second);
    return orientation == Qt::Horizontal ? b.left() - (a.left() + a.width())
                                         : b.top() - (a.top() + a.height());
}

// The shown widget under `holder` that a user knows by `name`: a button's or a label's text, a
// field's placeholder, or its accessible name; nullptr when there is none.
inline QWidget *shownControl(const QWidget &holder, const QString &name)
{
    for (QWidget *widget : holder.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(holder.window())) {
            continue;
        }
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *field = qobject_cast<QLineEdit *>(widget);
        if ((button && button->text() == name) || (label && label->text() == name)
            || (field && field->placeholderText() == name) || widget->accessibleName() == name) {
            return widget;
        }
    }
    return nullptr;
}
