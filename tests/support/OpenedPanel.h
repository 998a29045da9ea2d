// A store of its own with one widget of a kind, the given options set on it, and the widget's
// panel shown offscreen, as the panel tests open it.
#pragma once

#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

struct OpenedPanel
{
    TestStore t;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;
    QUuid id;

    // `prepare` runs on the new store before the widget is added.
    explicit OpenedPanel(const QString &kind, const QMap<QString, QString> &options = {},
                         const std::function<void(AppStore &)> &prepare = {})
    {
        store = &t.create();
        if (prepare) {
            prepare(*store);
        }
        store->add(kind);
        DockWidget added = store->widgets().constLast();
        added.options.insert(options);
        store->update(added);
        id = added.id;
        panel = std::make_unique<WidgetPanel>(id, *store, added);
        panel->show();
    }

    // The panel's content as the section the test expects.
    template<typename Section>
    Section &section() const
    {
        return *qobject_cast<Section *>(panel->content());
    }
    DockWidget widget() const { return panel->widget(); }
    QString option(const QString &key) const { return widget().options.value(key); }
};
