#pragma once

#include "services/clipboard/ClipboardEntry.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QMimeData;

// What one reading of the clipboard found, to be recorded in the history.
struct ClipboardCapture
{
    ClipboardEntry::Kind kind = ClipboardEntry::Kind::text;
    // The path, the text as copied, or empty for a picture.
    QString value;
    // PNG bytes of a picture; none for every other kind.
    std::optional<QByteArray> imageData;

    bool operator==(const ClipboardCapture &) const = default;

    // Whether trimmed text is a colour value: "#" and 3, 4, 6 or 8 hexadecimal digits, or an
    // rgb(), rgba(), hsl() or hsla() form with numbers, ".", ",", spaces and "%" inside.
    static bool isColor(const QString &trimmed);
    // Whether trimmed text is a web address, by the rule the command bar opens addresses by.
    static bool isLink(const QString &trimmed);
    // The kind of copied text: colour first, then link, then text.
    static ClipboardEntry::Kind classify(const QString &text);

    // What to remember of the pasteboard's contents: nothing for a copy marked concealed,
    // transient or generated (password managers mark theirs), or for content it cannot use.
    static std::optional<ClipboardCapture> read(const QMimeData *contents);
};
