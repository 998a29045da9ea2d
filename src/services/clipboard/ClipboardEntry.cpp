/*
 * Converts entry kinds to and from their stored names through one table read in both directions,
 * so the two conversions agree.
 */
#include "services/clipboard/ClipboardEntry.h"

namespace {

struct KindName
{
    ClipboardEntry::Kind kind;
    const char *name;
};

// A kind without a row here would turn into an empty string and could not be read back.
constexpr KindName kindNames[] = {
    { ClipboardEntry::Kind::text, "text" },   { ClipboardEntry::Kind::link, "link" },
    { ClipboardEntry::Kind::color, "color" }, { ClipboardEntry::Kind::file, "file" },
    { ClipboardEntry::Kind::image, "image" },
};

} // namespace

QString toString(ClipboardEntry::Kind kind)
{
    for (const auto &entry : kindNames) {
        if (entry.kind == kind) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

std::optional<ClipboardEntry::Kind> clipboardKindFromString(const QString &raw)
{
    for (const auto &entry : kindNames) {
        if (raw == QLatin1String(entry.name)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}
