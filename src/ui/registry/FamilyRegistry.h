#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <memory>
#include <span>

class QWidget;
class TileView;
class WidgetPanel;
struct WidgetContext;

// Every widget family of the catalog in one table: the view its tiles draw and the section its
// panel shows. A new family is one catalog entry and one row here. Families are compared whole
// and with their letter case.
namespace FamilyRegistry {

using TileFactory = std::unique_ptr<TileView> (*)(const WidgetContext &context);
using SectionFactory = QWidget *(*)(WidgetPanel &panel, QWidget *parent);

// The section name of a panel that points to the widget's settings.
inline constexpr QLatin1StringView hintSection { "other" };

struct Row
{
    QLatin1StringView family;
    TileFactory tile = nullptr;
    // Null when the family has no section of its own: its panel points to the widget's settings.
    SectionFactory section = nullptr;
    // The family whose section this one shows, so a panel keeps the section across both; empty
    // when the section is the family's own.
    QLatin1StringView sectionOf {};

    // The name the panel's section goes by: the family, the one it shares, or the hint's.
    QLatin1StringView sectionName() const;
};

// The rows, one per catalog family, in catalog order.
std::span<const Row> rows();

// The row of a family, or null when no row names it.
const Row *find(QStringView family);

// The view of a family that no row names: the kind's symbol over the widget's title.
std::unique_ptr<TileView> standIn(const WidgetContext &context);

} // namespace FamilyRegistry
