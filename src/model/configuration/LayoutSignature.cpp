/*
 * Copies a configuration and empties its content lists and volatile options, so two signatures
 * compare equal when nothing else differs; the caller's value stays untouched.
 */
#include "model/configuration/LayoutSignature.h"

LayoutSignature::LayoutSignature(const DockConfiguration &configuration)
    : stable(configuration)
{
    stable.clipboard.clear();
    stable.todos.clear();
    stable.shelf.clear();
    const QStringList &volatileKeys = DockWidget::volatileOptionKeys();
    for (DockProfile &profile : stable.profiles) {
        for (DockWidget &widget : profile.widgets) {
            for (const QString &key : volatileKeys) {
                widget.options.remove(key);
            }
        }
    }
}
