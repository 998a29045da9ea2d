/*
 * Wording for the dock layouts and for the summary lines built from them. Each layout has a title
 * and a detail sentence, and a separate test tells whether it involves the desktop dock, which
 * decides if a note is due. The summary line joins the title with a widget count and sometimes a
 * profile name; another line counts the failing items beyond a fixed number.
 */
#include "model/shell/MenuBarSummary.h"

#include <QStringList>

QString title(DockLayout layout)
{
    switch (layout) {
    case DockLayout::swap:
        return QStringLiteral("Swap at the Bottom");
    case DockLayout::revealBottom:
        return QStringLiteral("Reveal at the Bottom");
    case DockLayout::fixed:
        return QStringLiteral("Fixed");
    case DockLayout::revealTop:
        return QStringLiteral("Reveal on Top");
    case DockLayout::replace:
        return QStringLiteral("Replace the Desktop Dock");
    case DockLayout::replaceAutoHide:
        return QStringLiteral("Replace & Auto-Hide");
    case DockLayout::floating:
        return QStringLiteral("Floating");
    }
    return {};
}

QString detail(DockLayout layout)
{
    switch (layout) {
    case DockLayout::swap:
        return QStringLiteral("Sits at the bottom. Move to the edge and the desktop dock takes over.");
    case DockLayout::revealBottom:
        return QStringLiteral(
            "Hidden until you reach the bottom edge, then slides up above the desktop dock.");
    case DockLayout::fixed:
        return QStringLiteral("Always visible, pinned to the top or bottom edge you choose.");
    case DockLayout::revealTop:
        return QStringLiteral("Hidden until you reach the top edge, then slides down below the top panel.");
    case DockLayout::replace:
        return QStringLiteral("Hides the desktop dock and stays fixed at the bottom in its place.");
    case DockLayout::replaceAutoHide:
        return QStringLiteral(
            "Hides the desktop dock. Appears at the bottom edge and hides when you move away.");
    case DockLayout::floating:
        return QStringLiteral("Drag your dock anywhere on the display. Always visible.");
    }
    return {};
}

bool handsOver(DockLayout layout)
{
    // A new layout that replaces or takes turns with the desktop dock must be added here, or
    // handOverNote() stays silent for it.
    return layout == DockLayout::swap || layout == DockLayout::replace
        || layout == DockLayout::replaceAutoHide;
}

QString noDesktopDockNote()
{
    return QStringLiteral("There is no desktop dock here to hand over.");
}

std::optional<QString> handOverNote(DockLayout layout, bool desktopDock)
{
    // Only one combination gets the note: a layout that hands over, and no desktop dock to take
    // part.
    if (!handsOver(layout) || desktopDock) {
        return std::nullopt;
    }
    return noDesktopDockNote();
}

namespace MenuBarSummary {

QString line(DockLayout layout, qsizetype widgets, const QString &profile, qsizetype profiles)
{
    QStringList parts { title(layout),
                        QString::number(widgets) + QStringLiteral(" widget")
                            + (widgets == 1 ? QString() : QStringLiteral("s")) };
    // The name appears only when there are several profiles to tell apart: two profiles, three
    // widgets and the name Work give "Fixed · 3 widgets · Work".
    if (profiles >= 2 && !profile.isEmpty()) {
        parts.append(profile);
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> moreLine(qsizetype failing)
{
    // Returning here keeps the count below at 1 or more: two above attentionRows gives "and 2
    // more".
    if (failing <= attentionRows) {
        return std::nullopt;
    }
    return QStringLiteral("and %1 more").arg(failing - attentionRows);
}

} // namespace MenuBarSummary
