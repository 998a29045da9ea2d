/*
 * Turns the base list into the finished widget catalog and answers lookups by kind. The base list
 * runs once through adjusted() into the list of items(), and index() copies those definitions into
 * a hash, from which lookup(), find() and contains() answer. Both are function-local statics that
 * are not changed once built, so references and pointers into them stay valid for the rest of the
 * run.
 */
#include "model/catalog/Catalog.h"

#include "model/catalog/CatalogBaseList.h"
#include "model/catalog/WidgetFamily.h"
#include "model/catalog/WidgetGroup.h"
#include "model/diagnostics/ProbeCounters.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

// The category of each grouped kind: the first group that lists it wins.
QHash<QString, QString> groupNameByKind()
{
    QHash<QString, QString> result;
    for (const WidgetGroup &group : groups()) {
        for (const QString &kind : group.kinds) {
            // insert() would replace an earlier entry, so without this test the last group would
            // win.
            if (!result.contains(kind)) {
                result.insert(kind, group.name);
            }
        }
    }
    return result;
}

// Applies the library's display names, groups and reference widths to one base definition.
WidgetDefinition adjusted(const WidgetDefinition &base, const QHash<QString, QString> &groupNames)
{
    WidgetDefinition result = base;
    result.name = names().value(base.id, base.name);
    result.category = groupNames.value(base.id, base.category);
    // The base list gives these two the integration family along with the other services; here
    // they move to studio.
    if (base.id == "youtubeStudio"_L1 || base.id == "xStudio"_L1) {
        result.family = WidgetFamily::studio;
    }
    result.width = referenceWidth(base.id, base.width);
    return result;
}

// Nothing called from here may reach items() or index(): re-entering a static while it is being
// initialised is undefined behaviour.
QList<WidgetDefinition> buildItems()
{
    const QList<WidgetDefinition> base = detail::catalogBaseList();
    const QHash<QString, QString> groupNames = groupNameByKind();
    QList<WidgetDefinition> result;
    result.reserve(base.size());
    for (const WidgetDefinition &definition : base) {
        result.append(adjusted(definition, groupNames));
    }
    return result;
}

// Built after items(); the first definition of a kind in catalog order wins.
const QHash<QString, WidgetDefinition> &index()
{
    static const QHash<QString, WidgetDefinition> table = [] {
        const QList<WidgetDefinition> &all = items();
        QHash<QString, WidgetDefinition> result;
        result.reserve(all.size());
        for (const WidgetDefinition &definition : all) {
            if (!result.contains(definition.id)) {
                result.insert(definition.id, definition);
            }
        }
        return result;
    }();
    return table;
}

} // namespace

const QList<WidgetDefinition> &items()
{
    // Function-local statics give the one-time, thread-safe build: later readers wait for it.
    static const QList<WidgetDefinition> list = buildItems();
    return list;
}

const WidgetDefinition *lookup(const QString &kind)
{
    // Counts each call, a miss included; find() is counted through here, contains() is not.
    ProbeCounters::bump(Probe::catalogLookup);
    const QHash<QString, WidgetDefinition> &table = index();
    const auto it = table.constFind(kind);
    return it != table.constEnd() ? &it.value() : nullptr;
}

WidgetDefinition find(const QString &kind)
{
    if (const WidgetDefinition *listed = lookup(kind)) {
        return *listed;
    }
    // An unknown "foo" keeps its own text as id and name, and is 140 wide.
    return WidgetDefinition { kind,      kind,         u"Other"_s, u"square"_s, WidgetFamily::integration,
                              QString(), fallbackWidth };
}

bool contains(const QString &kind)
{
    return index().contains(kind);
}

QStringList categories()
{
    QStringList result { u"All Widgets"_s, u"Apps"_s, u"Folders"_s };
    for (const WidgetGroup &group : groups()) {
        result.append(group.name);
    }
    result.append(u"More Widgets"_s);
    return result;
}

} // namespace Catalog
