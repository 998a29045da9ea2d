#pragma once

#include "model/shell/Shortcut.h"

#include <Qt>
#include <optional>

// The one table between the classic key codes and modifier bits the configuration keeps, the X
// keysyms and modifier masks the hot keys grab, and the keys Qt reports. Command is Super, Option
// is Alt, Control is Ctrl and Shift is Shift.
namespace KeyTable {

// The X modifier bits.
namespace XModifier {
constexpr quint16 shift = 0x0001;
constexpr quint16 lock = 0x0002;
constexpr quint16 control = 0x0004;
constexpr quint16 alt = 0x0008; // Mod1
constexpr quint16 super = 0x0040; // Mod4
} // namespace XModifier

// The X keysym of a key code; none for a code without a key here.
std::optional<quint32> keysym(quint32 code);
// The key code of a key Qt reports, also for the shifted symbols of the digits; none for keys
// the table does not have.
std::optional<quint32> code(Qt::Key key);

quint16 xModifiers(quint32 modifiers);
// The four modifier bits of an X state; lock and the other bits are dropped.
quint32 modifiers(quint16 xState);
quint32 modifiers(Qt::KeyboardModifiers qtModifiers);

} // namespace KeyTable
