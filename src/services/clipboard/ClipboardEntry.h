#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One remembered copy of the clipboard history.
struct ClipboardEntry
{
    // What was copied; stored by name.
    enum class Kind
    {
        text,
        link,
        color,
        file,
        image,
    };

    QUuid id;
    Kind kind = Kind::text;
    // The text as copied (for a link or colour too), a file's absolute path, or empty for a
    // picture.
    QString value;
    // For a picture, its file name in the history folder; empty otherwise.
    QString imageFile;
    // When the copy was made, or last repeated.
    QDateTime added;
    // Marked by the user; favourites are never evicted.
    bool favourite = false;

    bool operator==(const ClipboardEntry &) const = default;
};

QString toString(ClipboardEntry::Kind kind);
// Exact, case-sensitive; any other text is no kind.
std::optional<ClipboardEntry::Kind> clipboardKindFromString(const QString &raw);
