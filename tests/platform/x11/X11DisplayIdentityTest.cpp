#include "platform/x11/X11DisplayIdentity.h"

#include "platform/DisplayIdentity.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fixed header of every EDID, then the rest of one monitor's block.
QByteArray edid(char serial)
{
    QByteArray block = QByteArray::fromHex("00ffffffffffff0010ac");
    block.append(QByteArray(118, serial));
    return block;
}

} // namespace

// Settings are stored under these identifiers, so they must not change from one version to the
// next: the EDID's identifiers (name-based UUIDs, version 5) are pinned as text.
class X11DisplayIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identifiers_data()
    {
        QTest::addColumn<QString>("connector");
        QTest::addColumn<QByteArray>("edid");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("identifier");

        QTest::newRow("no EDID: the connector's name")
            << u"HDMI-A-1"_s << QByteArray() << false << u"HDMI-A-1"_s;
        QTest::newRow("no EDID, another connector") << u"DP-2"_s << QByteArray() << true << u"DP-2"_s;
        QTest::newRow("a monitor made without a connector")
            << u"VIRTUAL-LEFT"_s << QByteArray() << false << u"VIRTUAL-LEFT"_s;
        QTest::newRow("EDID") << u"DP-1"_s << edid('a') << false << u"AA1D5C79-8D71-50CD-9E5D-41EB5BC3A585"_s;
        QTest::newRow("the same monitor on another connector")
            << u"HDMI-A-1"_s << edid('a') << false << u"AA1D5C79-8D71-50CD-9E5D-41EB5BC3A585"_s;
        QTest::newRow("another monitor")
            << u"DP-1"_s << edid('b') << false << u"D8B8FF6E-1D5E-524C-B2B5-1A2A73279B1F"_s;
        QTest::newRow("EDID shared with another monitor")
            << u"DP-1"_s << edid('a') << true << u"A3CDA368-2AEF-55CB-8FE7-317A5593F1D3"_s;
        QTest::newRow("EDID shared, the other connector")
            << u"DP-2"_s << edid('a') << true << u"7C7F26B3-BC1B-5129-8BBC-CFF3431A8B48"_s;
    }
    void identifiers()
    {
        QFETCH(QString, connector);
        QFETCH(QByteArray, edid);
        QFETCH(bool, shared);
        QFETCH(QString, identifier);

        const X11DisplayIdentity::Output output { 0x42, connector, edid };
        const QString made = X11DisplayIdentity::identifier(output, shared);
        QCOMPARE(made, identifier);
        QCOMPARE(X11DisplayIdentity::identifier(output, shared), made);
        if (!edid.isEmpty()) {
            static const QRegularExpression uuid(
                u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
            QVERIFY(uuid.match(made).hasMatch());
        }
    }

    // Without a connector behind it (off X11 here) a display's older identifier is "0", and its
    // identifier Qt's name for it.
    void withoutAConnector()
    {
        QCOMPARE(legacyScreenID(nullptr), u"0"_s);
        QVERIFY(screenID(nullptr).isEmpty());
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(legacyScreenID(screen), u"0"_s);
        QCOMPARE(screenID(screen), screen->name());
    }
};

QTEST_MAIN(X11DisplayIdentityTest)
#include "X11DisplayIdentityTest.moc"
