/*
 * Tests how the desktops' settings become the three accessibility flags, first as a plain
 * conversion of values and then live over D-Bus. A fake settings object is exported on a named
 * connection; it answers the first reads, and announce sends later changes from that same
 * connection. Values are keyed by group and key joined with one space, in the fake and in the
 * tables alike. Tests that register the fake set its values first and unregister it at the end,
 * because the fake is shared and nothingWithoutAPortal needs the service name to be free.
 */
#include "platform/dbus/AccessibilityPortal.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString portalInterface = u"org.freedesktop.portal.Settings"_s;

// Stands in for the desktop portal's settings: answers reads of the values it holds as the real
// portal does (the value wrapped in a second variant), and of any other key with its error.
// Reads of a held-back key are answered only when the test says so.
class FakeAccessibilitySettings : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QHash<QString, QVariant> values;
    // The joined name of the one key whose reads are parked. Read always builds a name with a
    // space in it, so a cleared heldBack matches no read.
    QString heldBack;

    // Answers each parked call with the same double wrapping as Read, then forgets the calls so
    // that none is answered twice. The bus must be the connection the calls came in on.
    void answerHeldBack(QDBusConnection &bus, const QVariant &value)
    {
        for (const QDBusMessage &call : std::as_const(m_waiting)) {
            bus.send(call.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))));
        }
        m_waiting.clear();
    }
    int waiting() const { return m_waiting.size(); }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        const QString name = group + u' ' + key;
        if (name == heldBack) {
            // Without the delayed reply, QtDBus would send the returned value as the answer as
            // soon as the slot ends. The stored message is what createReply needs later to address
            // the caller.
            setDelayedReply(true);
            m_waiting.append(message());
            return {};
        }
        // Once the error reply is sent, QtDBus ignores the returned value, so the empty variant
        // never reaches the caller.
        if (!values.contains(name)) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(name))));
    }

private:
    QList<QDBusMessage> m_waiting;
};

using Values = QHash<QString, QVariant>;

const QString animations = u"org.gnome.desktop.interface enable-animations"_s;
const QString kdeSpeed = u"org.kde.kdeglobals.KDE AnimationDurationFactor"_s;
const QString reducedMotion = u"org.freedesktop.appearance reduced-motion"_s;
const QString contrast = u"org.freedesktop.appearance contrast"_s;
const QString highContrast = u"org.gnome.desktop.a11y.interface high-contrast"_s;

} // namespace

class AccessibilityPortalTest : public QObject
{
    Q_OBJECT

    QDBusConnection m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"portal"_s);
    FakeAccessibilitySettings m_settings;

    // Splits the name at its first space, so "org.gnome.desktop.interface enable-animations" is
    // sent as that group and the key "enable-animations". The value is wrapped in one variant
    // only, unlike the answer of Read.
    void announce(const QString &name, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, portalInterface, u"SettingChanged"_s);
        signal << name.section(u' ', 0, 0) << name.section(u' ', 1)
               << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_portalBus.send(signal));
    }

    static AccessibilitySettings settings(bool motion, bool transparency, bool contrast)
    {
        return { motion, transparency, contrast };
    }

private Q_SLOTS:
    // The tests claim the portal's own service name, which a running desktop's portal would
    // already hold.
    void initTestCase() { QVERIFY2(m_portalBus.isConnected(), "run on a private session bus"); }

    void valuesOfTheDesktops_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<AccessibilitySettings>("expected");
        const AccessibilitySettings none;
        const AccessibilitySettings calm = settings(true, false, false);
        // A wish for more contrast also reduces transparency but leaves motion alone.
        const AccessibilitySettings plain = settings(false, true, true);
        QTest::newRow("nothing read") << Values {} << none;
        QTest::newRow("GNOME animations on") << Values { { animations, true } } << none;
        QTest::newRow("GNOME animations off") << Values { { animations, false } } << calm;
        QTest::newRow("KDE animations at normal speed") << Values { { kdeSpeed, 1.0 } } << none;
        QTest::newRow("KDE animations off") << Values { { kdeSpeed, 0.0 } } << calm;
        QTest::newRow("KDE speed as text") << Values { { kdeSpeed, u"0"_s } } << calm;
        // A failed conversion from text to number yields 0 in Qt, so this row makes sure that
        // "none" is not taken for a speed of 0, which means animations off.
        QTest::newRow("KDE speed as unreadable text") << Values { { kdeSpeed, u"none"_s } } << none;
        QTest::newRow("portal asks for reduced motion") << Values { { reducedMotion, 1u } } << calm;
        QTest::newRow("portal states no motion preference") << Values { { reducedMotion, 0u } } << none;
        QTest::newRow("either source reduces motion")
            << Values { { animations, true }, { reducedMotion, 1u } } << calm;
        QTest::newRow("portal asks for more contrast") << Values { { contrast, 1u } } << plain;
        QTest::newRow("portal states no contrast preference") << Values { { contrast, 0u } } << none;
        QTest::newRow("GNOME high contrast") << Values { { highContrast, true } } << plain;
        // An unsigned 0 would convert to false and look like animations switched off, so only a
        // real boolean may count for this key.
        QTest::newRow("a switch of the wrong type asks nothing") << Values { { animations, 0u } } << none;
        QTest::newRow("everything at once")
            << Values { { animations, false }, { highContrast, true } } << settings(true, true, true);
    }

    void valuesOfTheDesktops()
    {
        QFETCH(Values, values);
        QFETCH(AccessibilitySettings, expected);
        QCOMPARE(AccessibilityPortal::fromPortalValues(values), expected);
    }

    void nothingWithoutAPortal()
    {
        AccessibilityPortal portal;
        QSignalSpy changes(&portal, &AccessibilityPreference::changed);
        // That nothing happens cannot be polled for, so a fixed wait gives an unwanted change time
        // to arrive.
        QTest::qWait(200);
        QCOMPARE(portal.settings(), AccessibilitySettings {});
        QCOMPARE(changes.count(), 0);
    }

    void followsThePortal()
    {
        // A GNOME desktop with animations off; the portal has no contrast key.
        m_settings.values = { { animations, false }, { highContrast, false } };
        // The object is exported before the name is claimed, so whoever finds the service also
        // finds the object.
        QVERIFY(m_portalBus.registerObject(portalPath, &m_settings, QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus.registerService(portalService));

        AccessibilityPortal portal;
        QSignalSpy changes(&portal, &AccessibilityPreference::changed);
        // The constructor does not wait for the answers: the defaults hold until the event loop
        // runs in the next check. The first reads together then make a single change.
        QCOMPARE(portal.settings(), AccessibilitySettings {});
        QTRY_COMPARE(portal.settings(), settings(true, false, false));
        QCOMPARE(changes.count(), 1);

        // Live changes.
        announce(highContrast, true);
        QTRY_COMPARE(portal.settings(), settings(true, true, true));
        announce(animations, true);
        QTRY_COMPARE(portal.settings(), settings(false, true, true));
        // Keys that are not watched change nothing.
        announce(u"org.freedesktop.appearance color-scheme"_s, 1u);
        announce(u"org.gnome.desktop.interface gtk-theme"_s, u"HighContrast"_s);
        // A change to the same settings through another key is no change.
        announce(contrast, 1u);
        announce(highContrast, false);
        announce(contrast, 0u);
        // Signals from one connection arrive in order, so once the defaults are back, all earlier
        // announcements have been handled and the count is final.
        QTRY_COMPARE(portal.settings(), AccessibilitySettings {});
        // The four changes are the first read, high contrast on, animations on, and the portal's
        // contrast back to 0. Switching high contrast off changes nothing, as the portal's
        // contrast is still 1 at that point.
        QCOMPARE(changes.count(), 4);

        m_portalBus.unregisterService(portalService);
        m_portalBus.unregisterObject(portalPath);
    }

    void aChangeIsNotUndoneByTheFirstReadsLateAnswer()
    {
        m_settings.values = {};
        m_settings.heldBack = contrast;
        QVERIFY(m_portalBus.registerObject(portalPath, &m_settings, QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus.registerService(portalService));

        AccessibilityPortal portal;
        // Waits until the read has reached the fake, so the change announced next is certain to be
        // newer than the read.
        QTRY_COMPARE(m_settings.waiting(), 1);
        announce(contrast, 1u);
        QTRY_VERIFY(portal.settings().increaseContrast);
        // The answer to the read was made before the change.
        m_settings.answerHeldBack(m_portalBus, 0u);
        // Leaves time for the late 0 to arrive; if it were applied, the check below would fail.
        QTest::qWait(200);
        QVERIFY(portal.settings().increaseContrast);

        // The fake outlives this test, so the key must not stay held back.
        m_settings.heldBack.clear();
        m_portalBus.unregisterService(portalService);
        m_portalBus.unregisterObject(portalPath);
    }
};

QTEST_GUILESS_MAIN(AccessibilityPortalTest)
#include "AccessibilityPortalTest.moc"
