/*
 * Tests that the portal's colour scheme value becomes a light or dark scheme and that later
 * changes are followed. A fake settings object answers the first read, and announce sends the
 * changes as signals from the same named connection. Qt Test runs the slots in the order they are
 * declared, and lightWithoutAPortal has to come before followsThePortal, which claims the service
 * name and keeps it.
 */
#include "platform/dbus/ColorSchemePortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// Stands in for the desktop portal's settings, answering reads of the colour scheme as the real
// portal does: the value wrapped in a second variant.
class FakeColorSchemeSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme")) {
            // Any other key is answered with a string in the same double wrapping, not with a
            // D-Bus error.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
};

} // namespace

class ColorSchemePortalTest : public QObject
{
    Q_OBJECT

    QDBusConnection m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "portal");
    FakeColorSchemeSettings m_settings;

    // Sends the value in a single variant, as the change signal carries it, while Read wraps it
    // twice.
    void announce(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, "SettingChanged");
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_portalBus.send(signal));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_portalBus.isConnected(), "run on a private session bus"); }

    void valuesOfThePortal()
    {
        // Only the unsigned value 1 means dark. The numbers 0, 2 and 7 and even the text "dark"
        // all fall back to light.
        QVERIFY(ColorSchemePortal::fromPortalValue(1u) == ColorScheme::dark);
        QVERIFY(ColorSchemePortal::fromPortalValue(0u) == ColorScheme::light);
        QVERIFY(ColorSchemePortal::fromPortalValue(2u) == ColorScheme::light);
        QVERIFY(ColorSchemePortal::fromPortalValue(7u) == ColorScheme::light);
        QVERIFY(ColorSchemePortal::fromPortalValue(QString("dark")) == ColorScheme::light);
    }

    void lightWithoutAPortal()
    {
        ColorSchemePortal portal;
        QSignalSpy changes(&portal, &ColorSchemePreference::changed);
        // A fixed wait, since the absence of a change cannot be polled for.
        QTest::qWait(200);
        QVERIFY(portal.scheme() == ColorScheme::light);
        QCOMPARE(changes.count(), 0);
    }

    void followsThePortal()
    {
        m_settings.colorScheme = 1;
        // Exported before the name is claimed, so a read sent to the service finds its object.
        QVERIFY(m_portalBus.registerObject(path, &m_settings, QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus.registerService(service));

        ColorSchemePortal portal;
        QSignalSpy changes(&portal, &ColorSchemePreference::changed);
        // Light is the value until the portal's answer comes in through the event loop, which
        // first runs in the next check.
        QVERIFY(portal.scheme() == ColorScheme::light);
        QTRY_VERIFY(portal.scheme() == ColorScheme::dark);
        QCOMPARE(changes.count(), 1);

        announce("org.freedesktop.appearance", "color-scheme", 2u);
        QTRY_VERIFY(portal.scheme() == ColorScheme::light);
        announce("org.freedesktop.appearance", "accent-color", 1u);
        announce("org.freedesktop.appearance", "color-scheme", 1u);
        QTRY_VERIFY(portal.scheme() == ColorScheme::dark);
        announce("org.freedesktop.appearance", "color-scheme", 0u);
        QTRY_VERIFY(portal.scheme() == ColorScheme::light);
        // The changes are dark from the first read, then light, dark and light again. The
        // accent-color signal adds none.
        QCOMPARE(changes.count(), 4);
    }
};

QTEST_GUILESS_MAIN(ColorSchemePortalTest)
#include "ColorSchemePortalTest.moc"
