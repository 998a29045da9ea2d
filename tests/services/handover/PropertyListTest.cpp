#include "services/handover/PropertyList.h"

#include <QTest>

namespace {

// XML nested `depth` arrays deep, with a Boolean at the bottom.
QByteArray xmlChain(int depth)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><!-- <array> in a comment is no nesting -->")
        + QByteArray("<array>").repeated(depth) + "<true/>" + QByteArray("</array>").repeated(depth)
        + "</plist>";
}

void appendBigEndian(QByteArray &bytes, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

// A binary property list written by hand: object i is an array holding `fanOut` references to
// object i + 1 (to object 0 when `cycle` is set), and the last object is an empty array.
QByteArray binaryChain(int depth, int fanOut, bool cycle = false)
{
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.append(quint64(bytes.size()));
        if (i + 1 == depth) {
            bytes.append(char(0xA0));
            break;
        }
        bytes.append(char(0xA0 | fanOut));
        for (int k = 0; k < fanOut; ++k) {
            appendBigEndian(bytes, cycle ? 0 : quint64(i + 1), 4);
        }
    }
    const quint64 table = quint64(bytes.size());
    for (const quint64 offset : std::as_const(offsets)) {
        appendBigEndian(bytes, offset, 4);
    }
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4)); // offset size
    bytes.append(char(4)); // reference size
    appendBigEndian(bytes, quint64(offsets.size()), 8);
    appendBigEndian(bytes, 0, 8); // top object
    appendBigEndian(bytes, table, 8);
    return bytes;
}

// The value an array chain of `depth` levels reads as, `bottom` in the innermost array.
QVariant nested(int depth, const QVariantList &bottom)
{
    QVariant value = bottom;
    for (int i = 1; i < depth; ++i) {
        value = QVariantList { value };
    }
    return value;
}

} // namespace

class PropertyListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nestingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QVariant>>("value");

        QTest::newRow("XML at the limit") << xmlChain(32) << std::optional(nested(32, { true }));
        QTest::newRow("XML one level deeper") << xmlChain(33) << std::optional<QVariant>();
        QTest::newRow("XML 50,000 levels deep") << xmlChain(50000) << std::optional<QVariant>();
        QTest::newRow("binary at the limit") << binaryChain(32, 1) << std::optional(nested(32, {}));
        QTest::newRow("binary one level deeper") << binaryChain(33, 1) << std::optional<QVariant>();
        QTest::newRow("binary 50,000 levels deep") << binaryChain(50000, 1) << std::optional<QVariant>();
        // 30 levels, each holding the next twice: a billion copies once expanded.
        QTest::newRow("binary sharing its way past any size")
            << binaryChain(30, 2) << std::optional<QVariant>();
        QTest::newRow("binary sharing within bounds")
            << binaryChain(4, 2)
            << std::optional(QVariant(
                   QVariantList { QVariantList { QVariantList { QVariantList {}, QVariantList {} },
                                                 QVariantList { QVariantList {}, QVariantList {} } },
                                  QVariantList { QVariantList { QVariantList {}, QVariantList {} },
                                                 QVariantList { QVariantList {}, QVariantList {} } } }));
        QTest::newRow("binary that holds itself") << binaryChain(3, 1, true) << std::optional<QVariant>();
    }
    void nestingIsBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QVariant>, value);
        QCOMPARE(PropertyList::parse(bytes), value);
    }
};

QTEST_GUILESS_MAIN(PropertyListTest)
#include "PropertyListTest.moc"
