/*
 * Writes the list of customized folders as JSON, reads it back, and decides whether two saved
 * identities mean the same folder. Decoding parses the text, checks the version, then builds each
 * record through small helpers that throw on the first member they can't accept. That exception is
 * caught at the end of decoding, so one bad record refuses the whole list and no partial list is
 * returned. Encoding uses the same member names and leaves out optional values that are absent.
 */
#include "model/icons/CustomizedFolder.h"

#include <QDateTime>
#include <QSet>
#include <nlohmann/json.hpp>

using FolderJson = nlohmann::json;

bool SavedFolderIdentity::matches(const SavedFolderIdentity &other) const
{
    if (inode != other.inode) {
        return false;
    }
    // The volume decides when both sides have one, and the device numbers are then ignored:
    // devices 40 and 52 with equal inodes and volumes still match. With a volume on one side only,
    // the devices must be equal.
    if (volume && other.volume) {
        if (*volume != *other.volume) {
            return false;
        }
    } else if (device != other.device) {
        return false;
    }
    // A birth time missing on either side counts as agreement. The relation is therefore not
    // transitive: a record without a time can match two records whose times differ.
    return !created || !other.created || *created == *other.created;
}

namespace {

// Thrown by the helpers below and caught in decode, so it does not leave this code.
struct Unreadable
{ };

bool isAsciiHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// An explicit null counts as absent. The pointer leads into the parsed document and is valid only
// while that document lives.
const FolderJson *member(const FolderJson &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const FolderJson &required(const FolderJson &object, const char *key)
{
    const FolderJson *value = member(object, key);
    if (!value) {
        throw Unreadable();
    }
    return *value;
}

QString text(const FolderJson &value)
{
    if (!value.is_string()) {
        throw Unreadable();
    }
    return QString::fromStdString(value.get_ref<const std::string &>());
}

std::optional<QString> optionalText(const FolderJson &object, const char *key)
{
    const FolderJson *value = member(object, key);
    return value ? std::optional(text(*value)) : std::nullopt;
}

double number(const FolderJson &value)
{
    if (!value.is_number()) {
        throw Unreadable();
    }
    return value.get<double>();
}

// The parser keeps non-negative whole numbers up to 2^64 − 1 as unsigned; negative ones,
// fractions, exponents and larger numbers arrive as other kinds.
quint64 unsignedNumber(const FolderJson &value)
{
    if (!value.is_number_unsigned()) {
        throw Unreadable();
    }
    return value.get<quint64>();
}

// The 8-4-4-4-12 hexadecimal form, in either case.
QUuid uuid(const FolderJson &value)
{
    const QString id = text(value);
    // Checked by hand because QUuid also reads other spellings, such as one in braces, and answers
    // malformed text with a null id instead of an error. The loop stops at the first wrong
    // character.
    bool wellFormed = id.size() == 36;
    for (qsizetype i = 0; wellFormed && i < id.size(); ++i) {
        const QChar c = id.at(i);
        wellFormed = (i == 8 || i == 13 || i == 18 || i == 23) ? c == u'-' : isAsciiHexDigit(c.unicode());
    }
    if (!wellFormed) {
        throw Unreadable();
    }
    return QUuid::fromString(id);
}

CustomizedFolder folder(const FolderJson &object)
{
    if (!object.is_object()) {
        throw Unreadable();
    }
    CustomizedFolder result;
    result.id = uuid(required(object, "id"));
    result.path = text(required(object, "path"));
    // A NUL would end the path early in any C call, which would then name another folder.
    if (!result.path.startsWith(u'/') || result.path.contains(QChar(0))) {
        throw Unreadable();
    }
    if (const FolderJson *bookmark = member(object, "bookmark")) {
        // Characters outside Latin-1 become question marks, which are not Base64, so the strict
        // decoding refuses them too.
        const auto decoded = QByteArray::fromBase64Encoding(text(*bookmark).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            throw Unreadable();
        }
        result.bookmark = *decoded;
    }
    const FolderJson &identity = required(object, "identity");
    if (!identity.is_object()) {
        throw Unreadable();
    }
    result.identity.device = unsignedNumber(required(identity, "device"));
    result.identity.inode = unsignedNumber(required(identity, "inode"));
    result.identity.volume = optionalText(identity, "volume");
    if (const FolderJson *created = member(identity, "created")) {
        result.identity.created = number(*created);
    }
    result.iconID = optionalText(object, "iconID");
    result.iconName = optionalText(object, "iconName");
    result.updated = number(required(object, "updated"));
    return result;
}

} // namespace

std::optional<QList<CustomizedFolder>> CustomizedFolderFile::decode(const QByteArray &bytes)
{
    // With exceptions turned off, malformed text gives a discarded value. This call stands outside
    // the try block, so a parse error must not be thrown here.
    const FolderJson document = FolderJson::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    try {
        const FolderJson &number = required(document, "version");
        // The type is tested first, so 1.0, which the parser keeps as a fraction, is refused.
        // Another version is turned away before its folders are looked at.
        if (!number.is_number_integer() || number.get<qint64>() != version) {
            return std::nullopt;
        }
        const FolderJson &list = required(document, "folders");
        if (!list.is_array()) {
            return std::nullopt;
        }
        QList<CustomizedFolder> folders;
        QSet<QUuid> ids;
        for (const FolderJson &item : list) {
            CustomizedFolder record = folder(item);
            // Ids are compared as parsed values, so two spellings that differ only in case count
            // as the same id.
            if (ids.contains(record.id)) {
                return std::nullopt;
            }
            ids.insert(record.id);
            folders.append(std::move(record));
        }
        return folders;
    } catch (const Unreadable &) {
        return std::nullopt;
    } catch (const FolderJson::exception &) {
        return std::nullopt;
    }
}

// The list starts as an array, not as null, so an empty list is written as [] and decodes to an
// empty list again. Records keep the order they are given in.
QByteArray CustomizedFolderFile::encode(const QList<CustomizedFolder> &folders)
{
    // nlohmann's object keeps its members sorted; numbers are written so they read back exact.
    FolderJson list = FolderJson::array();
    for (const CustomizedFolder &record : folders) {
        // A braced list whose elements are all pairs starting with a string becomes a JSON object.
        // Both numbers stay unsigned 64-bit, which unsignedNumber relies on when reading them
        // back.
        FolderJson identity = { { "device", record.identity.device }, { "inode", record.identity.inode } };
        if (record.identity.volume) {
            identity["volume"] = record.identity.volume->toStdString();
        }
        if (record.identity.created) {
            identity["created"] = *record.identity.created;
        }
        FolderJson object = { { "id", record.id.toString(QUuid::WithoutBraces).toUpper().toStdString() },
                              { "identity", std::move(identity) },
                              { "path", record.path.toStdString() },
                              { "updated", record.updated } };
        // An absent value is left out instead of written as null; member reads both as absent.
        if (record.bookmark) {
            object["bookmark"] = record.bookmark->toBase64().toStdString();
        }
        if (record.iconID) {
            object["iconID"] = record.iconID->toStdString();
        }
        if (record.iconName) {
            object["iconName"] = record.iconName->toStdString();
        }
        list.push_back(std::move(object));
    }
    const FolderJson document = { { "folders", std::move(list) }, { "version", version } };
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return QByteArray::fromStdString(document.dump(2, ' ', false, FolderJson::error_handler_t::replace)
                                     + '\n');
}

double CustomizedFolderFile::now()
{
    // Milliseconds since 1970 become seconds since 2001 with their fraction kept: 978307260500
    // gives 60.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - double(referenceEpoch);
}
