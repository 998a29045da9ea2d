#pragma once

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QStringList>
#include <QWidget>

// The room a laid-out view gives to nothing: the items of its box and grid layouts that are
// shown and take the layout's spacing while they are laid out with no extent, such as a list
// with no rows or an empty container, each named by its class, object name and the chain of its
// parents. A hidden item takes no room and is not listed.
namespace EmptyRoom {

inline QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList names;
    for (const QWidget *each = widget; each && each != root; each = each->parentWidget()) {
        names.prepend(QString::fromLatin1(each->metaObject()->className())
                      + (each->objectName().isEmpty() ? QString() : u'#' + each->objectName()));
    }
    return names.join(u" > ");
}

// Whether the widget, as its layout placed it, shows nothing there: it was laid out with no extent
// along its layout's direction (a container left empty, a list with no rows).
inline bool drawsNothing(const QWidget *widget, const QLayout *layout)
{
    if (const auto *box = qobject_cast<const QBoxLayout *>(layout)) {
        const bool across = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
        return across ? widget->width() <= 0 : widget->height() <= 0;
    }
    return widget->width() <= 0 || widget->height() <= 0;
}

inline int spacingOf(const QLayout *layout)
{
    if (const auto *grid = qobject_cast<const QGridLayout *>(layout)) {
        return std::max(grid->horizontalSpacing(), grid->verticalSpacing());
    }
    if (const auto *form = qobject_cast<const QFormLayout *>(layout)) {
        return std::max(form->horizontalSpacing(), form->verticalSpacing());
    }
    return layout->spacing();
}

inline void collect(const QLayout *layout, const QWidget *root, QStringList &found)
{
    const int spacing = spacingOf(layout);
    int shown = 0;
    for (int index = 0; index < layout->count(); ++index) {
        const QLayoutItem *item = layout->itemAt(index);
        if (!item->isEmpty()) {
            ++shown;
        }
    }
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (const QLayout *inner = item->layout()) {
            collect(inner, root, found);
            continue;
        }
        const QWidget *widget = item->widget();
        // Alone in its layout, an item takes no spacing.
        if (!widget || item->isEmpty() || spacing <= 0 || shown < 2) {
            continue;
        }
        if (drawsNothing(widget, layout)) {
            found.append(pathOf(widget, root));
        }
    }
}

inline QStringList of(const QWidget &root)
{
    QStringList found;
    QList<const QWidget *> widgets { &root };
    for (const QWidget *child : root.findChildren<QWidget *>()) {
        if (child->isVisibleTo(&root)) {
            widgets.append(child);
        }
    }
    for (const QWidget *widget : std::as_const(widgets)) {
        if (const QLayout *layout = widget->layout()) {
            collect(layout, &root, found);
        }
    }
    return found;
}

} // namespace EmptyRoom
