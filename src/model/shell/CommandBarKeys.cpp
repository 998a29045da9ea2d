/*
 * Maps one key press, given as key code and modifier mask, to a command bar action: Escape first,
 * then plain keys, then the combinations.
 */
#include "model/shell/CommandBarKeys.h"

#include "model/shell/Shortcut.h"

namespace CommandBarKeys {

namespace {

constexpr quint32 keyC = 8;
constexpr quint32 keyR = 15;
constexpr quint32 tab = 48;
constexpr quint32 escape = 53;
constexpr quint32 down = 125;
constexpr quint32 up = 126;

} // namespace

Action of(quint32 key, quint32 modifiers)
{
    // Tested before the modifiers, so Escape closes with any of them held.
    if (key == escape) {
        return Action::close;
    }
    // Every plain key is settled inside this block; C without Ctrl yields none and reaches the
    // field.
    if (modifiers == 0) {
        switch (key) {
        case down:
        case tab:
            return Action::next;
        case up:
            return Action::previous;
        default:
            return Action::none;
        }
    }
    if (key == tab && modifiers == ShortcutModifier::shift) {
        return Action::previous;
    }
    // Ctrl, as every Linux program copies; Super belongs to the desktop.
    if (modifiers == ShortcutModifier::control) {
        if (key == keyC) {
            return Action::copyPath;
        }
        if (key == keyR) {
            return Action::reveal;
        }
    }
    return Action::none;
}

} // namespace CommandBarKeys
