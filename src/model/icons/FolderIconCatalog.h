#pragma once

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// One category of the folder icon library.
struct FolderIconCategory
{
    QString id;
    QString name;
    QString subtitle;
    // A system symbol's name, shown beside the category.
    QString symbol;
    QString color;
    // The id of the icon that stands for the category; it belongs to the category.
    QString cover;

    bool operator==(const FolderIconCategory &) const = default;
};

// One icon of the folder icon library.
struct FolderIconEntry
{
    QString id;
    QString name;
    QString category;
    QStringList tags;
    QString collection;
    // The artwork below the library folder: "Icons/<name>" or "Posters/<name>".
    QString file;
    std::optional<QString> topic;
    // Absent: the artwork is the icon itself; "folder": it is drawn into the folder shape.
    std::optional<QString> rendering;
    std::optional<QString> creator;
    std::optional<QString> sourceKey;
    // Present: the artwork is downloaded and kept under this SHA-256 instead of shipping.
    std::optional<QString> digest;

    bool operator==(const FolderIconEntry &) const = default;
};

// The folder icon library: categories and icons described by catalog.json in a library folder,
// the artwork shipped beside it or downloaded by digest.
struct FolderIconCatalog
{
    static constexpr qint64 currentVersion = 1;
    // The artwork rendering that draws a picture into the folder shape.
    static inline const QString folderRendering = QStringLiteral("folder");

    qint64 version = currentVersion;
    QList<FolderIconCategory> categories;
    QList<FolderIconEntry> icons;

    bool operator==(const FolderIconCatalog &) const = default;

    // The catalogue of the library in `folder` (its catalog.json), validated. Throws DomainError:
    // "The folder icon library is missing from this build." when the folder has no catalogue,
    // a sentence naming the file when it cannot be read or decoded, or validate()'s sentence.
    static FolderIconCatalog load(const QString &folder);
    // The catalogue in JSON text, not yet validated. Throws DecodingError on malformed JSON, a
    // missing required member or a value of another type.
    static FolderIconCatalog fromJson(const QByteArray &json);

    // Throws DomainError with the sentence of the first broken rule.
    void validate() const;

    // The icons, in catalogue order, in `category` and `collection` when given, among
    // `favorites` when given (an empty set keeps none), whose search text holds every word of
    // the query, ignoring case and diacritics as the user's locale does.
    QList<FolderIconEntry> matching(const QString &query,
                                    const std::optional<QString> &category = std::nullopt,
                                    const std::optional<QString> &collection = std::nullopt,
                                    const std::optional<QSet<QString>> &favorites = std::nullopt) const;

    // Sixty-four lower-case hexadecimal digits.
    static bool isWellFormedDigest(const QString &digest);
    // Text as matching compares it: case-folded as the locale folds it (a Turkish I is dotless
    // ı), diacritics dropped.
    static QString folded(const QString &text, const QLocale &locale);
};
