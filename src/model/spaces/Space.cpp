/*
 * Turns a Space into JSON and back, and saves it to disk. Each struct has a toJson and fromJson
 * pair that must agree key for key; the Space's own pair calls those of its appearance, widgets
 * and images. Reading goes through small helpers over JsonReader that first find a key and then
 * check its type, so the first bad key ends the whole read with an exception. Saving builds the
 * complete JSON, hands it to AtomicFile, and turns a system error into a sentence for the user.
 */
#include "model/spaces/Space.h"

#include "model/common/AtomicFile.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

#include <QJsonArray>
#include <cerrno>

namespace {

// Leaves the key out when there is no value, which optionalString and the "tileBorders" reader
// take as none again, so a Space compares equal after a round trip.
template<typename T>
void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    // Tests whether a value is present, not what it is: a tileBorders of false or an empty note is
    // still written.
    if (value) {
        object.insert(key, *value);
    }
}

// Fails in either of two steps: the key is missing, or its value has another type. A "title" of 5
// is refused, not turned into "5".
QString requiredString(const QJsonObject &object, const QString &key)
{
    return JsonReader::string(JsonReader::required(object, key), key);
}

double requiredNumber(const QJsonObject &object, const QString &key)
{
    return JsonReader::number(JsonReader::required(object, key), key);
}

bool requiredBoolean(const QJsonObject &object, const QString &key)
{
    return JsonReader::boolean(JsonReader::required(object, key), key);
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    // Only absence or null gives none; a value that is present with the wrong type still throws,
    // so a "note" of 5 fails the read.
    const std::optional<QJsonValue> value = JsonReader::optional(object, key);
    return value ? std::optional(JsonReader::string(*value, key)) : std::nullopt;
}

// Each element of a required array, which must be an object, read by `read`.
template<typename Record, typename Read>
QList<Record> records(const QJsonObject &object, const QString &key, Read read)
{
    // Keeps the array's order. An empty array gives an empty list, while one element that is no
    // object, or that `read` rejects, fails the whole list.
    const QJsonArray items = JsonReader::array(JsonReader::required(object, key), key);
    QList<Record> result;
    result.reserve(items.size());
    for (const QJsonValue &item : items) {
        result.append(read(JsonReader::object(item, key)));
    }
    return result;
}

// What the user reads when a Space cannot be written where they chose.
QString savingFailure(int error)
{
    switch (error) {
    case ENOENT:
    // Also covers a path that runs through something that is a file, not a folder.
    case ENOTDIR:
        return QStringLiteral(
            "The Space could not be saved because that folder does not exist; choose another place.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral(
            "The Space could not be saved because that folder cannot be written to; choose another "
            "place.");
    case ENOSPC:
    // A user's quota can run out while the disk itself still has room; the remedy is the same.
    case EDQUOT:
        return QStringLiteral(
            "The Space could not be saved because the disk is full; make room or choose another "
            "place.");
    default:
        return QStringLiteral("The Space could not be saved there; choose another place and try again.");
    }
}

} // namespace

QJsonObject SpaceAppearance::toJson() const
{
    QJsonObject object { { QStringLiteral("style"), style },
                         { QStringLiteral("monochrome"), monochrome },
                         { QStringLiteral("tiles"), tiles },
                         { QStringLiteral("scale"), scale },
                         { QStringLiteral("spacing"), spacing },
                         { QStringLiteral("position"), position },
                         { QStringLiteral("alignment"), alignment },
                         { QStringLiteral("edgeGap"), edgeGap },
                         { QStringLiteral("appIconStyle"), appIconStyle },
                         { QStringLiteral("backgroundBlur"), backgroundBlur },
                         { QStringLiteral("backgroundDim"), backgroundDim } };
    // Added after the braces because a key listed there would be written even without a value.
    insertOptional(object, QStringLiteral("tileBorders"), tileBorders);
    insertOptional(object, QStringLiteral("backgroundImage"), backgroundImage);
    return object;
}

SpaceAppearance SpaceAppearance::fromJson(const QJsonObject &object)
{
    // Starts with the defaults of the struct, but none can hide a missing key: each field that
    // isn't optional is overwritten below or the read throws. A new field needs a line here, or
    // its default would pass unnoticed. Ranges are not checked, so a scale of -3 is read as it
    // stands.
    SpaceAppearance appearance;
    appearance.style = requiredString(object, QStringLiteral("style"));
    appearance.monochrome = requiredBoolean(object, QStringLiteral("monochrome"));
    appearance.tiles = requiredBoolean(object, QStringLiteral("tiles"));
    if (const std::optional<QJsonValue> borders
        = JsonReader::optional(object, QStringLiteral("tileBorders"))) {
        appearance.tileBorders = JsonReader::boolean(*borders, QStringLiteral("tileBorders"));
    }
    appearance.scale = requiredNumber(object, QStringLiteral("scale"));
    appearance.spacing = requiredNumber(object, QStringLiteral("spacing"));
    appearance.position = requiredString(object, QStringLiteral("position"));
    appearance.alignment = requiredString(object, QStringLiteral("alignment"));
    appearance.edgeGap = requiredNumber(object, QStringLiteral("edgeGap"));
    appearance.appIconStyle = requiredString(object, QStringLiteral("appIconStyle"));
    appearance.backgroundImage = optionalString(object, QStringLiteral("backgroundImage"));
    appearance.backgroundBlur = requiredNumber(object, QStringLiteral("backgroundBlur"));
    appearance.backgroundDim = requiredNumber(object, QStringLiteral("backgroundDim"));
    return appearance;
}

QJsonObject SpaceWidget::toJson() const
{
    // Options get an object of their own, so one named "title" or "kind" cannot overwrite the
    // widget's own key.
    QJsonObject settings;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        settings.insert(it.key(), it.value());
    }
    QJsonObject object { { QStringLiteral("kind"), kind },
                         { QStringLiteral("title"), title },
                         { QStringLiteral("options"), settings } };
    insertOptional(object, QStringLiteral("bundleIdentifier"), bundleIdentifier);
    insertOptional(object, QStringLiteral("iconImage"), iconImage);
    return object;
}

SpaceWidget SpaceWidget::fromJson(const QJsonObject &object)
{
    SpaceWidget widget;
    widget.kind = requiredString(object, QStringLiteral("kind"));
    widget.title = requiredString(object, QStringLiteral("title"));
    // The key is required even for a widget without options; toJson writes an empty object then.
    widget.options = JsonReader::stringMap(JsonReader::required(object, QStringLiteral("options")),
                                           QStringLiteral("options"));
    widget.bundleIdentifier = optionalString(object, QStringLiteral("bundleIdentifier"));
    widget.iconImage = optionalString(object, QStringLiteral("iconImage"));
    return widget;
}

QJsonObject SpaceImage::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("data"), data } };
}

SpaceImage SpaceImage::fromJson(const QJsonObject &object)
{
    // Filled by position, in the order the struct declares its members. Both are strings, so
    // reordering them there would swap id and data without a compiler error.
    return { requiredString(object, QStringLiteral("id")), requiredString(object, QStringLiteral("data")) };
}

QJsonObject Space::toJson() const
{
    // Array order carries the order of the widgets in the dock, so it must not be sorted or
    // grouped. Empty lists are still written, as the reader requires both keys.
    QJsonArray widgetArray;
    for (const SpaceWidget &widget : widgets) {
        widgetArray.append(widget.toJson());
    }
    QJsonArray imageArray;
    for (const SpaceImage &image : images) {
        imageArray.append(image.toJson());
    }
    // Writes the format the Space holds, not currentFormat: one read with format 2 goes out with 2
    // again.
    QJsonObject object { { QStringLiteral("format"), format },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("appearance"), appearance.toJson() },
                         { QStringLiteral("widgets"), widgetArray },
                         { QStringLiteral("images"), imageArray } };
    insertOptional(object, QStringLiteral("author"), author);
    insertOptional(object, QStringLiteral("note"), note);
    return object;
}

Space Space::fromJson(const QByteArray &bytes)
{
    // Bytes that do not parse as a JSON object fail here, before any field is looked at.
    return fromJson(JsonReader::parseObject(bytes));
}

Space Space::fromJson(const QJsonObject &object)
{
    Space space;
    space.format
        = JsonReader::int32(JsonReader::required(object, QStringLiteral("format")), QStringLiteral("format"));
    space.name = requiredString(object, QStringLiteral("name"));
    space.author = optionalString(object, QStringLiteral("author"));
    space.note = optionalString(object, QStringLiteral("note"));
    space.appearance = SpaceAppearance::fromJson(JsonReader::object(
        JsonReader::required(object, QStringLiteral("appearance")), QStringLiteral("appearance")));
    // The record type is named because it cannot be deduced from the arguments.
    space.widgets = records<SpaceWidget>(object, QStringLiteral("widgets"), &SpaceWidget::fromJson);
    space.images = records<SpaceImage>(object, QStringLiteral("images"), &SpaceImage::fromJson);
    return space;
}

namespace SpaceDocument {

void write(const Space &space, const QString &path)
{
    try {
        // The JSON is complete before AtomicFile is called, so a failure while building it leaves
        // the file at the path untouched.
        AtomicFile::write(path, JsonWriter::write(space.toJson()));
    } catch (const PosixError &failure) {
        // Only PosixError is translated, and the caller gets the sentence without the code: ENOSPC
        // becomes the one about a full disk. Other exceptions pass through unchanged.
        throw DomainError(savingFailure(failure.code()));
    }
}

} // namespace SpaceDocument
