/*
 * Turns a key press into a shortcut and writes shortcuts as text. ShortcutPress::of keeps only the
 * four known modifier bits, and title joins what modifiers and key return. The key table serves
 * display alone, so a key without an entry can still be recorded.
 */
#include "model/shell/Shortcut.h"

#include <QStringList>

namespace {

struct KeyName
{
    quint32 code;
    const char *name;
};

// The codes do not follow the alphabet and have gaps, such as 10 and 24, so the table is searched
// by code and not indexed.
constexpr KeyName keyNames[] = {
    { 0, "A" },  { 1, "S" },      { 2, "D" },  { 3, "F" },  { 4, "H" },  { 5, "G" },  { 6, "Z" },
    { 7, "X" },  { 8, "C" },      { 9, "V" },  { 11, "B" }, { 12, "Q" }, { 13, "W" }, { 14, "E" },
    { 15, "R" }, { 16, "Y" },     { 17, "T" }, { 18, "1" }, { 19, "2" }, { 20, "3" }, { 21, "4" },
    { 22, "6" }, { 23, "5" },     { 25, "9" }, { 26, "7" }, { 28, "8" }, { 29, "0" }, { 31, "O" },
    { 32, "U" }, { 34, "I" },     { 35, "P" }, { 37, "L" }, { 38, "J" }, { 40, "K" }, { 45, "N" },
    { 46, "M" }, { 49, "Space" },
};

constexpr quint32 escapeKey = 53;

} // namespace

namespace ShortcutText {

QString waiting()
{
    return QStringLiteral("Press shortcut…");
}

QString refused()
{
    return QStringLiteral("Include Ctrl, Alt or Super");
}

QString modifiers(quint32 mask)
{
    QStringList names;
    // The order of these tests sets the order of the names, whatever the bit values: 0x1900 gives
    // "Ctrl+Alt+Super".
    if (mask & ShortcutModifier::control) {
        names.append(QStringLiteral("Ctrl"));
    }
    if (mask & ShortcutModifier::option) {
        names.append(QStringLiteral("Alt"));
    }
    if (mask & ShortcutModifier::shift) {
        names.append(QStringLiteral("Shift"));
    }
    if (mask & ShortcutModifier::command) {
        names.append(QStringLiteral("Super"));
    }
    return names.join(QLatin1Char('+'));
}

QString key(quint32 code)
{
    for (const KeyName &entry : keyNames) {
        if (entry.code == code) {
            return QString::fromLatin1(entry.name);
        }
    }
    return QStringLiteral("Key ") + QString::number(code);
}

QString title(const Shortcut &shortcut, bool modifiersOnly)
{
    const QString prefix = modifiers(shortcut.modifiers);
    const QString last = modifiersOnly ? QStringLiteral("0–9") : key(shortcut.key);
    return prefix.isEmpty() ? last : prefix + QLatin1Char('+') + last;
}

} // namespace ShortcutText

ShortcutPress ShortcutPress::of(quint32 key, quint32 modifiers)
{
    // Tested before the modifiers, so Escape cancels even with Ctrl, Alt or Super held and never
    // becomes a shortcut itself.
    if (key == escapeKey) {
        return { Outcome::cancel, std::nullopt };
    }
    const quint32 mask = modifiers & ShortcutModifier::all;
    // Shift is left out of the test: 0x0200 alone is refused, while 0x0300, Shift with Super, is
    // recorded with both bits.
    if ((mask & (ShortcutModifier::command | ShortcutModifier::control | ShortcutModifier::option)) == 0) {
        return { Outcome::refuse, std::nullopt };
    }
    return { Outcome::record, Shortcut { key, mask } };
}
