/*
 * Translates keys and modifiers between the codes the configuration keeps, X and Qt. Keys go
 * through a table searched in order, with a second table for symbols Qt reports in place of the
 * unshifted key. Modifiers are mapped bit by bit, in both directions for X and only inwards for
 * Qt. A Qt key press can thus become a stored pair through code() and modifiers(), and a stored
 * pair an X grab through keysym() and xModifiers().
 */
#include "model/shell/KeyTable.h"

namespace KeyTable {

namespace {

// One key in its three namings. For printable keys the X keysym equals the character's ASCII code,
// which is why the table can use character literals.
struct Key
{
    quint32 code;
    quint32 keysym;
    Qt::Key qt;
};

// Letters are lower-case keysyms; Qt names them by the upper-case letter.
constexpr Key keys[] = {
    { 0, 'a', Qt::Key_A },
    { 1, 's', Qt::Key_S },
    { 2, 'd', Qt::Key_D },
    { 3, 'f', Qt::Key_F },
    { 4, 'h', Qt::Key_H },
    { 5, 'g', Qt::Key_G },
    { 6, 'z', Qt::Key_Z },
    { 7, 'x', Qt::Key_X },
    { 8, 'c', Qt::Key_C },
    { 9, 'v', Qt::Key_V },
    { 11, 'b', Qt::Key_B },
    { 12, 'q', Qt::Key_Q },
    { 13, 'w', Qt::Key_W },
    { 14, 'e', Qt::Key_E },
    { 15, 'r', Qt::Key_R },
    { 16, 'y', Qt::Key_Y },
    { 17, 't', Qt::Key_T },
    { 18, '1', Qt::Key_1 },
    { 19, '2', Qt::Key_2 },
    { 20, '3', Qt::Key_3 },
    { 21, '4', Qt::Key_4 },
    { 22, '6', Qt::Key_6 },
    { 23, '5', Qt::Key_5 },
    { 24, '=', Qt::Key_Equal },
    { 25, '9', Qt::Key_9 },
    { 26, '7', Qt::Key_7 },
    { 27, '-', Qt::Key_Minus },
    { 28, '8', Qt::Key_8 },
    { 29, '0', Qt::Key_0 },
    { 30, ']', Qt::Key_BracketRight },
    { 31, 'o', Qt::Key_O },
    { 32, 'u', Qt::Key_U },
    { 33, '[', Qt::Key_BracketLeft },
    { 34, 'i', Qt::Key_I },
    { 35, 'p', Qt::Key_P },
    { 36, 0xff0d, Qt::Key_Return },
    { 37, 'l', Qt::Key_L },
    { 38, 'j', Qt::Key_J },
    { 39, '\'', Qt::Key_Apostrophe },
    { 40, 'k', Qt::Key_K },
    { 41, ';', Qt::Key_Semicolon },
    { 42, '\\', Qt::Key_Backslash },
    { 43, ',', Qt::Key_Comma },
    { 44, '/', Qt::Key_Slash },
    { 45, 'n', Qt::Key_N },
    { 46, 'm', Qt::Key_M },
    { 47, '.', Qt::Key_Period },
    { 48, 0xff09, Qt::Key_Tab },
    { 49, ' ', Qt::Key_Space },
    { 50, '`', Qt::Key_QuoteLeft },
    { 51, 0xff08, Qt::Key_Backspace },
    { 53, 0xff1b, Qt::Key_Escape },
    { 96, 0xffc2, Qt::Key_F5 },
    { 97, 0xffc3, Qt::Key_F6 },
    { 98, 0xffc4, Qt::Key_F7 },
    { 99, 0xffc0, Qt::Key_F3 },
    { 100, 0xffc5, Qt::Key_F8 },
    { 101, 0xffc6, Qt::Key_F9 },
    { 103, 0xffc8, Qt::Key_F11 },
    { 109, 0xffc7, Qt::Key_F10 },
    { 111, 0xffc9, Qt::Key_F12 },
    { 115, 0xff50, Qt::Key_Home },
    { 116, 0xff55, Qt::Key_PageUp },
    { 117, 0xffff, Qt::Key_Delete },
    { 118, 0xffc1, Qt::Key_F4 },
    { 119, 0xff57, Qt::Key_End },
    { 120, 0xffbf, Qt::Key_F2 },
    { 121, 0xff56, Qt::Key_PageDown },
    { 122, 0xffbe, Qt::Key_F1 },
    { 123, 0xff51, Qt::Key_Left },
    { 124, 0xff53, Qt::Key_Right },
    { 125, 0xff54, Qt::Key_Down },
    { 126, 0xff52, Qt::Key_Up },
};

// What Qt reports for a key held with Shift, on the common layout.
struct Alias
{
    Qt::Key qt;
    quint32 code;
};

// Each code here must also be in the table above, or keysym() has no answer for it. Enter, which
// Qt reports for the keypad, shares code 36 with Return; Backtab is Tab with Shift.
constexpr Alias aliases[] = {
    { Qt::Key_Exclam, 18 },     { Qt::Key_At, 19 },         { Qt::Key_NumberSign, 20 },
    { Qt::Key_Dollar, 21 },     { Qt::Key_Percent, 23 },    { Qt::Key_AsciiCircum, 22 },
    { Qt::Key_Ampersand, 26 },  { Qt::Key_Asterisk, 28 },   { Qt::Key_ParenLeft, 25 },
    { Qt::Key_ParenRight, 29 }, { Qt::Key_Backtab, 48 },    { Qt::Key_Enter, 36 },
    { Qt::Key_Plus, 24 },       { Qt::Key_Underscore, 27 }, { Qt::Key_BraceRight, 30 },
    { Qt::Key_BraceLeft, 33 },  { Qt::Key_QuoteDbl, 39 },   { Qt::Key_Colon, 41 },
    { Qt::Key_Bar, 42 },        { Qt::Key_Less, 43 },       { Qt::Key_Question, 44 },
    { Qt::Key_Greater, 47 },    { Qt::Key_AsciiTilde, 50 },
};

} // namespace

std::optional<quint32> keysym(quint32 code)
{
    for (const Key &key : keys) {
        if (key.code == code) {
            return key.keysym;
        }
    }
    // Gaps such as 10 and 52 end here. Code 0 is the letter A, so zero could not stand for a
    // missing key in code(); both lookups return an optional.
    return std::nullopt;
}

std::optional<quint32> code(Qt::Key qtKey)
{
    for (const Key &key : keys) {
        if (key.qt == qtKey) {
            return key.code;
        }
    }
    // Shift is not part of the result: Shift+1 arrives as Key_Exclam and gives 18, the code of 1.
    // Whether Shift was held has to come from modifiers().
    for (const Alias &alias : aliases) {
        if (alias.qt == qtKey) {
            return alias.code;
        }
    }
    return std::nullopt;
}

quint16 xModifiers(quint32 mask)
{
    // Bits other than the four tested are dropped. Control with Shift gives 0x0004 | 0x0001 =
    // 0x0005.
    quint16 result = 0;
    if (mask & ShortcutModifier::shift) {
        result |= XModifier::shift;
    }
    if (mask & ShortcutModifier::control) {
        result |= XModifier::control;
    }
    if (mask & ShortcutModifier::option) {
        result |= XModifier::alt;
    }
    if (mask & ShortcutModifier::command) {
        result |= XModifier::super;
    }
    return result;
}

quint32 modifiers(quint16 xState)
{
    // An X state also carries lock keys, so comparing it unmasked would fail with Caps Lock on;
    // 0x0006, Ctrl with Caps Lock, gives control alone.
    quint32 result = 0;
    if (xState & XModifier::shift) {
        result |= ShortcutModifier::shift;
    }
    if (xState & XModifier::control) {
        result |= ShortcutModifier::control;
    }
    if (xState & XModifier::alt) {
        result |= ShortcutModifier::option;
    }
    if (xState & XModifier::super) {
        result |= ShortcutModifier::command;
    }
    return result;
}

quint32 modifiers(Qt::KeyboardModifiers qtModifiers)
{
    // Only four flags are carried over; the keypad flag, for example, is dropped. Meta is the
    // Super key on Linux, hence command.
    quint32 result = 0;
    if (qtModifiers & Qt::ShiftModifier) {
        result |= ShortcutModifier::shift;
    }
    if (qtModifiers & Qt::ControlModifier) {
        result |= ShortcutModifier::control;
    }
    if (qtModifiers & Qt::AltModifier) {
        result |= ShortcutModifier::option;
    }
    if (qtModifiers & Qt::MetaModifier) {
        result |= ShortcutModifier::command;
    }
    return result;
}

} // namespace KeyTable
