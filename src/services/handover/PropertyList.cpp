#include "services/handover/PropertyList.h"

#include "model/common/DomainError.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace PropertyList {

namespace {

struct NodeDeleter
{
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateMs = 978307200000LL;

// libplist and the conversion below recurse once per level of nesting, and the binary format
// lets a few bytes name one container many times over, which libplist copies each time. The
// files read here are flat, so anything deeper or larger than this is refused before libplist
// sees it.
constexpr int maxDepth = 32;
constexpr quint64 maxNodes = 100000;

// Big-endian unsigned integer of `size` bytes (1 to 8); the caller checks the range.
quint64 bigEndian(const uchar *at, quint64 size)
{
    quint64 value = 0;
    for (quint64 i = 0; i < size; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// The objects of a binary property list, found through its trailer and offset table.
class BinaryObjects
{
public:
    struct Object
    {
        bool container = false;
        // What a container holds; a dictionary's keys, then its values.
        std::vector<quint64> references;
    };

    // False when the trailer or the offset table does not fit the bytes.
    bool open(const QByteArray &bytes)
    {
        constexpr quint64 trailerSize = 32;
        if (quint64(bytes.size()) < headerSize + trailerSize) {
            return false;
        }
        m_data = reinterpret_cast<const uchar *>(bytes.constData());
        const quint64 trailerStart = quint64(bytes.size()) - trailerSize;
        const uchar *trailer = m_data + trailerStart;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_table = bigEndian(trailer + 24, 8);
        return m_offsetSize >= 1 && m_offsetSize <= 8 && m_referenceSize >= 1 && m_referenceSize <= 8
            && m_count > 0 && m_top < m_count && m_table >= headerSize && m_table <= trailerStart
            && m_count <= (trailerStart - m_table) / m_offsetSize;
    }

    quint64 count() const { return m_count; }
    quint64 top() const { return m_top; }

    // Nothing when the object does not lie before the table or refers outside it.
    std::optional<Object> object(quint64 index) const
    {
        const quint64 offset = bigEndian(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (offset < headerSize || offset >= m_table) {
            return std::nullopt;
        }
        const uchar marker = m_data[offset];
        const int type = marker >> 4;
        constexpr int array = 0xA;
        constexpr int set = 0xC;
        constexpr int dictionary = 0xD;
        if (type != array && type != set && type != dictionary) {
            return Object {};
        }
        quint64 position = offset + 1;
        quint64 entries = marker & 0x0F;
        if (entries == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (position >= m_table || (m_data[position] >> 4) != 0x1 || (m_data[position] & 0x0F) > 3) {
                return std::nullopt;
            }
            const quint64 size = quint64(1) << (m_data[position] & 0x0F);
            ++position;
            if (size > m_table - position) {
                return std::nullopt;
            }
            entries = bigEndian(m_data + position, size);
            position += size;
        }
        const quint64 room = (m_table - position) / m_referenceSize;
        const quint64 references = type == dictionary ? entries * 2 : entries;
        if (entries > room || references > room) {
            return std::nullopt;
        }
        Object object { true, {} };
        object.references.reserve(references);
        for (quint64 i = 0; i < references; ++i) {
            const quint64 reference = bigEndian(m_data + position + i * m_referenceSize, m_referenceSize);
            if (reference >= m_count) {
                return std::nullopt;
            }
            object.references.push_back(reference);
        }
        return object;
    }

private:
    static constexpr quint64 headerSize = 8;

    const uchar *m_data = nullptr;
    quint64 m_table = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_offsetSize = 0;
    quint64 m_referenceSize = 0;
};

// Measures the tree libplist would build from the top object, without recursion: its depth in
// containers and its number of nodes. Each object is measured once, so a shared container costs
// its size once here however often it is copied there. A cycle never fits.
bool binaryWithinLimits(const QByteArray &bytes)
{
    BinaryObjects objects;
    if (!objects.open(bytes)) {
        return false;
    }
    struct Size
    {
        int depth = 0;
        quint64 nodes = 1;
    };
    struct Frame
    {
        quint64 index;
        std::vector<quint64> references;
        size_t next = 0;
        Size size;
    };
    enum class Mark : quint8
    {
        unseen,
        open,
        measured
    };
    std::vector<Mark> marks(objects.count(), Mark::unseen);
    std::vector<Size> sizes(objects.count());
    std::vector<Frame> stack;
    // A frame is held by reference across a visit that may open another; the stack never grows
    // past this, so frames stay where they are.
    stack.reserve(size_t(maxDepth));

    // Measures a leaf at once; opens a container, to be measured once its entries are.
    const auto visit = [&](quint64 index) -> std::optional<Size> {
        if (marks[index] == Mark::measured) {
            return sizes[index];
        }
        if (marks[index] == Mark::open || stack.size() >= size_t(maxDepth)) {
            return std::nullopt;
        }
        std::optional<BinaryObjects::Object> object = objects.object(index);
        if (!object) {
            return std::nullopt;
        }
        if (!object->container) {
            marks[index] = Mark::measured;
            return sizes[index] = Size {};
        }
        marks[index] = Mark::open;
        stack.push_back(Frame { index, std::move(object->references), 0, Size { 1, 1 } });
        return Size { -1, 0 };
    };
    const auto add = [](Size &parent, const Size &child) {
        parent.depth = std::max(parent.depth, child.depth + 1);
        parent.nodes += child.nodes;
        return parent.depth <= maxDepth && parent.nodes <= maxNodes;
    };

    const std::optional<Size> top = visit(objects.top());
    if (!top) {
        return false;
    }
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.references.size()) {
            const std::optional<Size> child = visit(frame.references[frame.next++]);
            if (!child) {
                return false;
            }
            // A container just opened is added to this frame once it is measured.
            if (child->depth >= 0 && !add(frame.size, *child)) {
                return false;
            }
            continue;
        }
        const Frame done = std::move(frame);
        stack.pop_back();
        marks[done.index] = Mark::measured;
        sizes[done.index] = done.size;
        if (!stack.empty() && !add(stack.back().size, done.size)) {
            return false;
        }
    }
    return true;
}

// Nesting of an XML property list, counted from its array and dict elements. Text never holds
// a raw "<", so only comments, CDATA sections and declarations need skipping.
bool xmlWithinLimits(const QByteArray &bytes)
{
    int depth = 0;
    qsizetype at = bytes.indexOf('<');
    while (at >= 0) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        qsizetype end = -1;
        if (rest.startsWith("<!--")) {
            end = bytes.indexOf("-->", at + 4);
        } else if (rest.startsWith("<![CDATA[")) {
            end = bytes.indexOf("]]>", at + 9);
        } else {
            end = bytes.indexOf('>', at + 1);
            if (end < 0) {
                break;
            }
            if (!rest.startsWith("<?") && !rest.startsWith("<!")) {
                const bool closing = rest.size() > 1 && rest.at(1) == '/';
                const bool empty = bytes.at(end - 1) == '/';
                const qsizetype nameStart = at + (closing ? 2 : 1);
                qsizetype nameEnd = nameStart;
                while (nameEnd < end && !std::isspace(static_cast<uchar>(bytes.at(nameEnd)))
                       && bytes.at(nameEnd) != '/') {
                    ++nameEnd;
                }
                const QByteArrayView name = QByteArrayView(bytes).sliced(nameStart, nameEnd - nameStart);
                if (name == "array" || name == "dict") {
                    if (closing) {
                        depth = std::max(0, depth - 1);
                    } else if (!empty && ++depth > maxDepth) {
                        return false;
                    }
                }
            }
        }
        if (end < 0) {
            break;
        }
        at = bytes.indexOf('<', end + 1);
    }
    return true;
}

bool withinLimits(const QByteArray &bytes)
{
    // libplist takes anything that does not start as a binary property list for XML.
    return bytes.startsWith("bplist00") ? binaryWithinLimits(bytes) : xmlWithinLimits(bytes);
}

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
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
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
        const qint64 ms = referenceDateMs + qint64(seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            const auto item = toVariant(plist_array_get_item(node, i));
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
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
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
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - referenceDateMs;
        // Whole seconds rounded down, so the microseconds are never negative.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            break;
        }
        const auto microseconds = static_cast<int32_t>((ms - seconds * 1000) * 1000);
        return Node(plist_new_date(static_cast<int32_t>(seconds), microseconds));
    }
    case QMetaType::QVariantList: {
        Node array(plist_new_array());
        for (const QVariant &item : value.toList()) {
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
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    if (!withinLimits(bytes)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        return std::nullopt;
    }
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
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace PropertyList
