#pragma once

#include "platform/Pasteboard.h"
#include "services/clipboard/ClipboardEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What one reading of the clipboard found, to be recorded in the history.
struct ClipboardCapture
{
    // Fetches the bytes of one offered format, none past the limit (see PasteboardReader).
    using Fetch = std::function<PasteboardData(const QByteArray &target, qsizetype limit)>;

    // Most bytes read of a list of files or of a marker.
    static constexpr qsizetype maximumListBytes = 1'048'576;
    // Most bytes read of a picture that is not PNG and so is converted.
    static constexpr qsizetype maximumConvertedBytes = 67'108'864;
    // Largest picture decoded, in pixels, so a small file cannot ask for gigabytes.
    static constexpr qint64 maximumPicturePixels = 50'000'000;

    ClipboardEntry::Kind kind = ClipboardEntry::Kind::text;
    // The path, the text as copied, or empty for a picture.
    QString value;
    // PNG bytes of a picture; none for every other kind.
    std::optional<QByteArray> imageData;

    bool operator==(const ClipboardCapture &) const = default;

    // Whether trimmed text is a colour value: "#" and 3, 4, 6 or 8 hexadecimal digits, or an
    // rgb(), rgba(), hsl() or hsla() form with numbers, ".", ",", spaces and "%" inside.
    static bool isColor(const QString &trimmed);
    // Whether trimmed text is a web address, by the rule the command bar opens addresses by;
    // a text with a space or a line feed never is.
    static bool isLink(const QString &trimmed);
    // The kind of copied text: colour first, then link, then text.
    static ClipboardEntry::Kind classify(const QString &text);

    // What to remember of the clipboard's offer, looking at formats in this order: nothing for
    // a copy marked concealed, transient or generated (password managers mark theirs); the
    // first file of a list of files; a picture as PNG (PNG bytes kept as they are once they
    // decode, other pictures converted), or nothing for a picture too large to keep, whatever
    // text comes with it; the plain text. Reads only the formats it needs, each within its
    // limit; none when nothing can be used.
    static std::optional<ClipboardCapture> read(const QList<QByteArray> &targets, const Fetch &fetch);
};
