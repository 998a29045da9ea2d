/*
 * Converts layouts to and from their stored names and lists them, all from one table, so the three
 * functions cannot disagree.
 */
#include "model/dock/DockLayout.h"

namespace {

struct LayoutName
{
    DockLayout layout;
    const char *name;
};

// A layout missing here would turn into a null string, could not be read back and would be absent
// from allDockLayouts(), whose order is the order of these rows.
constexpr LayoutName layoutNames[] = {
    { DockLayout::swap, "swap" },         { DockLayout::revealBottom, "revealBottom" },
    { DockLayout::fixed, "fixed" },       { DockLayout::revealTop, "revealTop" },
    { DockLayout::replace, "replace" },   { DockLayout::replaceAutoHide, "replaceAutoHide" },
    { DockLayout::floating, "floating" },
};

} // namespace

QString toString(DockLayout layout)
{
    for (const auto &entry : layoutNames) {
        if (entry.layout == layout) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

std::optional<DockLayout> dockLayoutFromString(const QString &raw)
{
    for (const auto &entry : layoutNames) {
        if (raw == QLatin1String(entry.name)) {
            return entry.layout;
        }
    }
    return std::nullopt;
}

const QList<DockLayout> &allDockLayouts()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<DockLayout> all = [] {
        QList<DockLayout> list;
        for (const auto &entry : layoutNames) {
            list.append(entry.layout);
        }
        return list;
    }();
    return all;
}
