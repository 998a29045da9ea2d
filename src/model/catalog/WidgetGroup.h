#pragma once

#include "model/catalog/WidgetDefinition.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One group of the widget library.
struct WidgetGroup
{
    QString name;
    QString symbol;
    QStringList kinds;
};

// The library's tables that the catalog applies once when it is built.
namespace Catalog {

const QList<WidgetGroup> &groups();
const QHash<QString, QString> &names();
double referenceWidth(const QString &kind, double fallback);
QSet<QString> referenceKinds();
// Catalog items that belong to no group and are not offered under "Apps" or "Folders".
QList<WidgetDefinition> extraItems();

} // namespace Catalog
