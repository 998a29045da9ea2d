/*
 * Follows the desktop's accessibility switch with asynchronous calls on the session bus, and reads
 * or presses other programs' controls with blocking calls on a second, private bus connection.
 * open() asks the launcher for that bus's address and hands back a tree that owns the connection.
 * From there windows() finds a process's top-level elements, and each element's bus name and
 * object path address the later calls for its role, texts, state, children and actions. A failed
 * or timed-out call becomes an empty value, so the readers return an empty or neutral answer.
 */
#include "platform/dbus/AtSpiBus.h"

#include "platform/PlatformLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString launcherService = u"org.a11y.Bus"_s;
const QString launcherPath = u"/org/a11y/bus"_s;
const QString statusInterface = u"org.a11y.Status"_s;
const QString atSpiPropertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString registryService = u"org.a11y.atspi.Registry"_s;
const QString registryRoot = u"/org/a11y/atspi/accessible/root"_s;
const QString nullPath = u"/org/a11y/atspi/null"_s;
// Looked at, at most, when finding a program's application on the bus.
constexpr int atSpiApplicationLimit = 256;
// How long finding the bus may take.
constexpr int atSpiAddressTimeoutMs = 1000;

// AT-SPI's role numbers.
constexpr uint roleCheckBox = 7;
constexpr uint roleDialog = 16;
constexpr uint roleFrame = 23;
constexpr uint rolePushButton = 43;
constexpr uint roleToggleButton = 62;
constexpr uint roleWindow = 69;
// AT-SPI's state bits.
constexpr uint stateEnabled = 8;
constexpr uint stateSensitive = 24;

// Holds no copy of the other program's elements: every method asks again over the bus, and one
// method can make several calls, each with its own timeout.
class AtSpiTree : public AccessibleTree
{
public:
    // Qt hands back an existing connection when a name is reused, so a fresh UUID gives each tree
    // its own, and closing one tree leaves the others connected.
    AtSpiTree(const QString &address, int timeoutMs)
        : m_name(u"halvorn-atspi-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , m_bus(QDBusConnection::connectToBus(address, m_name))
        , m_timeoutMs(timeoutMs)
    {
    }

    ~AtSpiTree() override { QDBusConnection::disconnectFromBus(m_name); }

    bool isConnected() const { return m_bus.isConnected(); }

    QList<AccessibleElement> windows(qint32 pid) override
    {
        // The registry's root has the running applications as its children. If this call fails the
        // list is empty, and so is the result.
        const QList<AccessibleElement> applications
            = elements(call({ registryService, registryRoot }, accessibleInterface, u"GetChildren"_s),
                       atSpiApplicationLimit);
        for (const AccessibleElement &application : applications) {
            // An element carries a bus name but no process number, so the bus itself is asked
            // which process owns that name. An application that has gone meanwhile gives an error
            // and is skipped.
            const QDBusMessage owner
                = m_bus.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                            u"org.freedesktop.DBus"_s,
                                                            u"GetConnectionUnixProcessID"_s)
                                 << application.service,
                             QDBus::Block, m_timeoutMs);
            // Both sides are widened to 64 bits because the reply is unsigned: a pid of -1 would
            // otherwise equal 4294967295.
            if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()
                || qint64(owner.arguments().constFirst().toUInt()) != qint64(pid)) {
                continue;
            }
            QList<AccessibleElement> found;
            for (const AccessibleElement &child : children(application, atSpiApplicationLimit)) {
                const uint role = roleNumber(child);
                if (role == roleFrame || role == roleWindow || role == roleDialog) {
                    found.append(child);
                }
            }
            // The search ends at the first application of that process, even when it has no window
            // to show.
            return found;
        }
        return {};
    }

    AccessibleRole role(const AccessibleElement &element) override
    {
        // A failed role call gives 0, which matches no case and so ends as other.
        switch (roleNumber(element)) {
        case rolePushButton:
            return AccessibleRole::pushButton;
        case roleToggleButton:
            return AccessibleRole::toggleButton;
        case roleCheckBox:
            return AccessibleRole::checkBox;
        default:
            return AccessibleRole::other;
        }
    }

    QStringList texts(const AccessibleElement &element) override
    {
        // Gathers the name, the description and the text content, in that order. Whatever can't be
        // read is left out, so a position in the list does not tell which text it is.
        QStringList texts;
        for (const QString &property : { u"Name"_s, u"Description"_s }) {
            const QDBusMessage reply = call(element, atSpiPropertiesInterface, u"Get"_s,
                                            { accessibleInterface, property });
            const QVariant value = first(reply);
            // A property's Get reply wraps its value in a D-Bus variant, so it is unwrapped before
            // its type is checked.
            if (value.canConvert<QDBusVariant>()) {
                const QVariant inner = value.value<QDBusVariant>().variant();
                if (inner.metaType() == QMetaType::fromType<QString>()) {
                    texts.append(inner.toString());
                }
            }
        }
        // The offsets 0 and -1 ask for the text from its start to its end. An element without the
        // Text interface answers with an error, which adds nothing.
        const QVariant text = first(call(element, u"org.a11y.atspi.Text"_s, u"GetText"_s, { 0, -1 }));
        if (text.metaType() == QMetaType::fromType<QString>()) {
            texts.append(text.toString());
        }
        return texts;
    }

    std::optional<bool> enabled(const AccessibleElement &element) override
    {
        const QVariant value = first(call(element, accessibleInterface, u"GetState"_s));
        QList<uint> words;
        // The state set is an array of 32-bit words, which may come still marshalled or already as
        // a list; both forms are taken.
        if (value.canConvert<QDBusArgument>()) {
            value.value<QDBusArgument>() >> words;
        } else if (value.canConvert<QList<uint>>()) {
            words = value.value<QList<uint>>();
        }
        // No words means the state could not be read, which is reported as unknown rather than as
        // disabled.
        if (words.isEmpty()) {
            return std::nullopt;
        }
        // Bit 24 is in word 24 / 32 = 0 at position 24; a bit 40 would be in word 1 at position 8.
        // A bit beyond the words received counts as unset.
        const auto has = [&words](uint bit) {
            const qsizetype word = bit / 32;
            return word < words.size() && (words.at(word) >> (bit % 32) & 1u);
        };
        // Either state is enough to count as enabled.
        return has(stateEnabled) || has(stateSensitive);
    }

    QList<AccessibleElement> children(const AccessibleElement &element, int limit) override
    {
        return elements(call(element, accessibleInterface, u"GetChildren"_s), limit);
    }

    // Finds the position of the element's press action by name, then runs it by that position,
    // since DoAction takes an index. False means that there is no such action, that a call failed,
    // or that the program declined.
    bool press(const AccessibleElement &element) override
    {
        const QVariant actions = first(call(element, u"org.a11y.atspi.Action"_s, u"GetActions"_s));
        if (!actions.canConvert<QDBusArgument>()) {
            return false;
        }
        // Kept const so that beginStructure and endStructure resolve to their reading overloads;
        // on a non-const argument they would be the writing ones.
        const QDBusArgument list = actions.value<QDBusArgument>();
        int index = 0;
        int pressIndex = -1;
        list.beginArray();
        while (!list.atEnd()) {
            QString name;
            QString description;
            QString keys;
            list.beginStructure();
            list >> name >> description >> keys;
            list.endStructure();
            // Qt names it "Press", GTK "click".
            if (pressIndex < 0
                && (name.compare("press"_L1, Qt::CaseInsensitive) == 0
                    || name.compare("click"_L1, Qt::CaseInsensitive) == 0)) {
                // The first match wins. With the actions "focus", "click" and "press" the index is
                // 1.
                pressIndex = index;
            }
            // Counted for every action, matching or not, because the index must be the position in
            // the program's own list.
            ++index;
        }
        list.endArray();
        if (pressIndex < 0) {
            return false;
        }
        const QVariant done = first(call(element, u"org.a11y.atspi.Action"_s, u"DoAction"_s, { pressIndex }));
        // An error reply gives an invalid value, which fails the type check, so a timeout counts
        // as not pressed.
        return done.metaType() == QMetaType::fromType<bool>() && done.toBool();
    }

private:
    // Blocks the calling thread without running an event loop, for at most the tree's timeout. A
    // failure comes back as an error message, which first() turns into an invalid value.
    QDBusMessage call(const AccessibleElement &element, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, m_timeoutMs);
    }

    static QVariant first(const QDBusMessage &reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return reply.arguments().constFirst();
    }

    // 0 stands for a role that could not be read; it equals none of the role constants above.
    uint roleNumber(const AccessibleElement &element)
    {
        const QVariant role = first(call(element, accessibleInterface, u"GetRole"_s));
        return role.metaType() == QMetaType::fromType<uint>() ? role.toUInt() : 0;
    }

    // A list of (bus name, object path) pairs, at most `limit` of them.
    static QList<AccessibleElement> elements(const QDBusMessage &reply, int limit)
    {
        const QVariant value = first(reply);
        if (!value.canConvert<QDBusArgument>()) {
            return {};
        }
        const QDBusArgument list = value.value<QDBusArgument>();
        // The extraction below assumes pairs of a string and an object path, so a reply of another
        // shape is refused before it is read.
        if (list.currentSignature() != "a(so)"_L1) {
            return {};
        }
        QList<AccessibleElement> found;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            // Entries past the limit are still extracted, to walk the array to its end, but not
            // kept. Null references and those without a bus name don't count towards the limit.
            if (found.size() < limit && !service.isEmpty() && path.path() != nullPath) {
                found.append({ service, path.path() });
            }
        }
        list.endArray();
        return found;
    }

    // Must stay declared before m_bus: members are initialised in declaration order, and the
    // connection is opened under this name.
    QString m_name;
    QDBusConnection m_bus;
    int m_timeoutMs;
};

} // namespace

// The signal is subscribed to before the first reading, so a change between the two is not missed.
AtSpiBus::AtSpiBus(const QDBusConnection &session, int timeoutMs, QObject *parent)
    : AccessibilityBus(parent)
    , m_session(session)
    , m_timeoutMs(timeoutMs)
{
    m_session.connect(launcherService, launcherPath, atSpiPropertiesInterface, u"PropertiesChanged"_s, this,
                      SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    auto *launcher = new QDBusServiceWatcher(launcherService, m_session,
                                             QDBusServiceWatcher::WatchForRegistration, this);
    connect(launcher, &QDBusServiceWatcher::serviceRegistered, this, &AtSpiBus::readStatus);
    readStatus();
}

// Returns at once; the answer arrives through the watcher. A failed reading leaves m_enabled as it
// was.
void AtSpiBus::readStatus()
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(launcherService, launcherPath, atSpiPropertiesInterface, u"Get"_s)
        << statusInterface << u"IsEnabled"_s;
    // Only asked of a launcher that runs: reading the switch is no reason to start one.
    message.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(message, atSpiAddressTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            setEnabled(reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
        }
    });
}

void AtSpiBus::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    Q_EMIT changed();
}

void AtSpiBus::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    // The subscription covers every interface at the launcher's path, so other interfaces'
    // properties are filtered out here.
    if (interface == statusInterface && changed.contains(u"IsEnabled"_s)) {
        setEnabled(changed.value(u"IsEnabled"_s).toBool());
    }
}

// Unlike readStatus(), this leaves automatic starting on, so the call may start the launcher.
// m_enabled is not set here.
void AtSpiBus::enable()
{
    const QDBusMessage message
        = QDBusMessage::createMethodCall(launcherService, launcherPath, atSpiPropertiesInterface, u"Set"_s)
        << statusInterface << u"IsEnabled"_s << QVariant::fromValue(QDBusVariant(true));
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(message, atSpiAddressTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCWarning(lcPlatform) << "the desktop's accessibility support could not be switched on";
        }
        // Runs after success and failure alike, so the switch reflects what the launcher reports
        // and not what was asked for.
        readStatus();
    });
}

// Blocks for up to a second for the address and then while connecting. A null result means that
// the launcher gave no usable address or the connection failed. The switch is not consulted.
std::unique_ptr<AccessibleTree> AtSpiBus::open() const
{
    const QDBusMessage reply = m_session.call(
        QDBusMessage::createMethodCall(launcherService, launcherPath, launcherService, u"GetAddress"_s),
        QDBus::Block, atSpiAddressTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return nullptr;
    }
    const QString address = reply.arguments().constFirst().toString();
    if (address.isEmpty()) {
        return nullptr;
    }
    auto tree = std::make_unique<AtSpiTree>(address, m_timeoutMs);
    if (!tree->isConnected()) {
        return nullptr;
    }
    return tree;
}
