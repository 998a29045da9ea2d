#pragma once

#include <QString>
#include <optional>

// A global shortcut: a virtual key code of the classic keyboard numbering and a mask of the
// classic modifier bits. The recorder writes it, the desktop options keep it and the hot keys
// register it unchanged.
struct Shortcut
{
    quint32 key = 0;
    quint32 modifiers = 0;

    bool operator==(const Shortcut &) const = default;
};

namespace ShortcutModifier {

constexpr quint32 command = 0x0100;
constexpr quint32 shift = 0x0200;
constexpr quint32 option = 0x0800;
constexpr quint32 control = 0x1000;
constexpr quint32 all = command | shift | option | control;

} // namespace ShortcutModifier

// How a shortcut is written for the user, with the names the desktops give the keys: Control is
// Ctrl, Option is Alt and Command is Super.
namespace ShortcutText {

// The title of a recorder while it waits for a key.
QString waiting();
// The title of a recorder that was given a key without Ctrl, Alt or Super.
QString refused();

// "Ctrl+Alt+Shift+Super" for the bits set, in that order; empty without any. GNOME writes
// Shift first and KDE Super first; both put Ctrl before Alt.
QString modifiers(quint32 mask);
// The key's name ("D", "Space"), or "Key " and the code for keys without one.
QString key(quint32 code);
// What a recorder shows for a shortcut: the modifiers and the key joined by "+"
// ("Ctrl+Alt+Space"), or for a modifier prefix used with the digits, the modifiers and "0–9"
// ("Ctrl+Alt+0–9").
QString title(const Shortcut &shortcut, bool modifiersOnly);

} // namespace ShortcutText

// One key press while a recorder waits.
struct ShortcutPress
{
    enum class Outcome
    {
        // Escape: recording stops and nothing is recorded.
        cancel,
        // No Super, Ctrl or Alt: the recorder keeps waiting.
        refuse,
        record,
    };

    Outcome outcome = Outcome::refuse;
    // Set when the outcome is record; other modifier flags than the four are dropped.
    std::optional<Shortcut> shortcut;

    static ShortcutPress of(quint32 key, quint32 modifiers);
};
