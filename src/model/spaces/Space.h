#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The look of a dock in a Space file.
struct SpaceAppearance
{
    QString style = QStringLiteral("darkGlass");
    bool monochrome = false;
    bool tiles = true;
    std::optional<bool> tileBorders;
    double scale = 1.0;
    double spacing = 7.0;
    QString position = QStringLiteral("bottom");
    QString alignment = QStringLiteral("center");
    double edgeGap = 8.0;
    QString appIconStyle = QStringLiteral("default");
    std::optional<QString> backgroundImage;
    double backgroundBlur = 12.0;
    double backgroundDim = 0.2;

    bool operator==(const SpaceAppearance &) const = default;
    QJsonObject toJson() const;
    static SpaceAppearance fromJson(const QJsonObject &object);
};

struct SpaceWidget
{
    QString kind;
    QString title;
    QMap<QString, QString> options;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> iconImage;

    bool operator==(const SpaceWidget &) const = default;
    QJsonObject toJson() const;
    static SpaceWidget fromJson(const QJsonObject &object);
};

struct SpaceImage
{
    QString id;
    // The picture's PNG bytes in standard Base64, as the file carries them. Kept as text, so that
    // a picture that does not decode is the import's to leave out on its own.
    QString data;

    bool operator==(const SpaceImage &) const = default;
    QJsonObject toJson() const;
    static SpaceImage fromJson(const QJsonObject &object);
};

// A file that carries the look of one dock: its appearance, its widgets in order and its
// pictures. It carries no files, no clipboard history and no accounts.
struct Space
{
    static constexpr int currentFormat = 1;
    static QString extension() { return QStringLiteral("halvornspace"); }

    int format = currentFormat;
    QString name;
    std::optional<QString> author;
    std::optional<QString> note;
    SpaceAppearance appearance;
    QList<SpaceWidget> widgets;
    QList<SpaceImage> images;

    bool operator==(const Space &) const = default;
    QJsonObject toJson() const;

    // Reads a Space file strictly: every required key present with exactly its JSON type, an
    // optional key absent or null for no value, unknown keys ignored. Throws DecodingError for
    // anything else; no value is ever filled in. Whether the format is one this program opens,
    // and what the content may hold, is the import's to check.
    static Space fromJson(const QByteArray &bytes);
    static Space fromJson(const QJsonObject &object);
};

namespace SpaceDocument {

// Writes the Space as pretty JSON with sorted keys, replacing the file atomically; throws
// DomainError with a sentence that says why it could not and what to do.
void write(const Space &space, const QString &path);

} // namespace SpaceDocument
