// How a failing comparison of catalog entries prints them.
#pragma once

#include "model/catalog/Catalog.h"

#include <QTest>

inline char *toString(const WidgetDefinition &definition)
{
    using namespace Qt::StringLiterals;
    const QString text = u"{%1, %2, %3, %4, %5, %6, %7}"_s.arg(
        definition.id, definition.name, definition.category, definition.symbol, definition.family,
        definition.asset, QString::number(definition.width));
    return QTest::toString(text);
}
