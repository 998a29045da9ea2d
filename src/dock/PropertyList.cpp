/*
 * Converts between property-list bytes and QVariant trees by way of libplist nodes. Reading goes
 * from parse to toVariant, which walks the nodes recursively and reports failure as an empty
 * optional; writing goes from toBinary to toNode, which builds the nodes recursively and throws
 * DomainError for a value it cannot store. Each node tree has a single owner at its root: reading
 * borrows the children, and writing releases each finished child into its container.
 */
#include "dock/PropertyList.h"

#include "model/DomainError.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace PropertyList {

namespace {

// plist_free frees a node together with everything below it, so a Node may hold only a root or a
// node not yet placed in a container.
struct NodeDeleter
{
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateMs = 978307200000LL;

// The node stays the caller's, and the result holds copies, so it outlives the tree. Integers come
// back as qint64, dates in UTC, and dictionaries as a QVariantMap, which orders entries by key and
// not as they stood in the file.
std::optional<QVariant> toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // Binary property lists store signed integers in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast brings the sign back: a stored value with all 64 bits set reads as -1.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer leads into the node's own storage, so it is not freed here; fromUtf8 copies
        // the text.
        const char *text = plist_get_string_ptr(node, &length);
        if (length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())) {
            return std::nullopt;
        }
        return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(node, &length);
        if (length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())) {
            return std::nullopt;
        }
        return QVariant(QByteArray(data, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Widening to qint64 comes before the multiplication, which in 32 bits would overflow past
        // 2147483 seconds, about 25 days. One second and 500000 microseconds give 978307200000 +
        // 1000 + 500 = 978307201500; anything finer than a millisecond is dropped.
        const qint64 ms = referenceDateMs + qint64(seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            const auto item = toVariant(plist_array_get_item(node, i));
            // One item that cannot be converted fails the whole array, so the caller does not get
            // a list that is silently shorter.
            if (!item) {
                return std::nullopt;
            }
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        while (true) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null value marks the end of the dictionary.
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
            // The key is a heap copy owned by this loop. Freeing it before the recursion leaves
            // only the iterator to free on the early return below.
            std::free(key);
            const auto item = toVariant(value);
            if (!item) {
                std::free(iterator);
                return std::nullopt;
            }
            map.insert(name, *item);
        }
        std::free(iterator);
        return QVariant(map);
    }
    default:
        // Keyed-archive references and the like have no place in a preferences file.
        return std::nullopt;
    }
}

// The caller owns the node returned, which is never empty on the value types handled unless
// libplist itself gives null. Types outside the switch, and dates out of range, leave it by break
// and reach the throw at the end.
Node toNode(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Node(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Node(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return Node(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    case QMetaType::QDateTime: {
        // For ms = -1500 the rounding gives seconds = -((1500 + 999) / 1000) = -2 and microseconds
        // = (-1500 + 2000) * 1000 = 500000. Plain division would give -1 second and a negative
        // remainder.
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - referenceDateMs;
        // Whole seconds rounded down, so the microseconds are never negative.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        // The library takes seconds as 32 bits, which reach about 68 years to either side of 2001;
        // a date beyond that is refused, not wrapped.
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            break;
        }
        const auto microseconds = static_cast<int32_t>((ms - seconds * 1000) * 1000);
        return Node(plist_new_date(static_cast<int32_t>(seconds), microseconds));
    }
    case QMetaType::QVariantList: {
        Node array(plist_new_array());
        for (const QVariant &item : value.toList()) {
            // release passes the item to the array, which frees it from then on. If toNode throws
            // for an item, `array` still owns those added before and frees them.
            plist_array_append_item(array.get(), toNode(item).release());
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        Node dictionary(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_dict_set_item(dictionary.get(), it.key().toUtf8().constData(),
                                toNode(it.value()).release());
        }
        return dictionary;
    }
    default:
        break;
    }
    throw DomainError(QStringLiteral("A value could not be stored in a property list."));
}

} // namespace

std::optional<QVariant> parse(const QByteArray &bytes)
{
    // The size is passed on as 32 bits, so larger input is turned away before the cast could cut
    // it short.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    // A root left null is the sign that the bytes could not be parsed.
    if (!root) {
        return std::nullopt;
    }
    // Frees the whole tree on return, after toVariant has copied what it needs.
    const Node owner(root);
    return toVariant(root);
}

QByteArray toBinary(const QVariant &value)
{
    const Node root = toNode(value);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) {
        throw DomainError(QStringLiteral("A value could not be stored in a property list."));
    }
    // Copies the bytes so that the library's buffer can be given back to it right after.
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace PropertyList
