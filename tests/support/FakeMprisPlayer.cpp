/*
 * Plays the service side of MPRIS by taking raw D-Bus messages instead of exporting an adaptor.
 * handleMessage() sorts them by interface: property requests go to answer(), at once or after
 * release(), while player commands change the public fields, are recorded and then emitted as
 * called(). Replies and signals build their values from those fields when they are sent, so a test
 * can change a field at any time. Clients hear of such a change only through announce().
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// The random connection name gives each player its own bus connection, even when several live in
// one process. Members are built in the order of their declaration, so m_connectionName has to
// stay declared before m_bus.
FakeMprisPlayer::FakeMprisPlayer(const QString &name, const QString &playbackStatus)
    : status(playbackStatus)
    , m_busName(QStringLiteral("org.mpris.MediaPlayer2.") + name)
    , m_connectionName(QStringLiteral("fake-player-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already answering. The chain stops at the first step that fails.
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(objectPath, this)
        && m_bus.registerService(m_busName);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    // Undone in reverse: the name goes first, so it never points at a connection without the
    // object.
    m_bus.unregisterService(m_busName);
    m_bus.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeMprisPlayer::setTrack(const QString &title, const QString &artist, const QString &album,
                               qint64 lengthMicroseconds, const QString &artUrl, const QString &trackId)
{
    // The wrapped types decide the D-Bus signatures: the artist goes out as a string list, the
    // length as a 64-bit integer and the track id as an object path. Replacing the whole map drops
    // the previous track's artwork when none is given.
    metadata = { { QStringLiteral("xesam:title"), title },
                 { QStringLiteral("xesam:artist"), QStringList { artist } },
                 { QStringLiteral("xesam:album"), album },
                 { QStringLiteral("mpris:length"), QVariant::fromValue(lengthMicroseconds) },
                 { QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)) } };
    if (!artUrl.isEmpty()) {
        metadata.insert(QStringLiteral("mpris:artUrl"), artUrl);
    }
}

void FakeMprisPlayer::announce(const QStringList &names)
{
    QVariantMap changed;
    const QVariantMap all = properties();
    for (const QString &name : names) {
        // Each name has to be a key of properties(); another one yields an invalid QVariant, which
        // has no D-Bus form.
        changed.insert(name, all.value(name));
    }
    QDBusMessage signal
        = QDBusMessage::createSignal(objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The last argument is the list of invalidated properties, empty because the new values travel
    // with the signal.
    signal << playerInterface << changed << QStringList();
    m_bus.send(signal);
}

void FakeMprisPlayer::release()
{
    // Holding ends and the list is emptied before the first answer, because answer() can emit
    // read(), and a slot may call hold() again. Requests held from then on land in the fresh list,
    // not in the one being walked.
    m_holding = false;
    const QList<QDBusMessage> held = std::exchange(m_held, {});
    for (const QDBusMessage &message : held) {
        answer(message);
    }
}

QVariantMap FakeMprisPlayer::properties() const
{
    return { { QStringLiteral("PlaybackStatus"), status },
             { QStringLiteral("Metadata"), metadata },
             { QStringLiteral("Position"), QVariant::fromValue(position) },
             { QStringLiteral("Rate"), rate },
             { QStringLiteral("CanControl"), true } };
}

QString FakeMprisPlayer::introspect(const QString &) const
{
    return QString();
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    Q_UNUSED(connection)
    if (message.interface() == propertiesInterface) {
        ++asked;
        if (m_holding) {
            m_held.append(message);
            // Returning true claims the message although no reply has gone out; the caller waits
            // until release().
            return true;
        }
        answer(message);
        return true;
    }
    if (message.interface() != playerInterface) {
        return false;
    }
    const QString method = message.member();
    QString call = method;
    if (method == QStringLiteral("PlayPause")) {
        // Anything but "Playing" turns into "Playing", so "Stopped" starts the player as "Paused"
        // does.
        status = status == QStringLiteral("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
    } else if (method == QStringLiteral("SetPosition") && message.arguments().size() == 2) {
        position = message.arguments().at(1).toLongLong();
        call += u' ' + message.arguments().at(0).value<QDBusObjectPath>().path() + u' '
            + QString::number(position);
    } else if (method == QStringLiteral("Seek") && message.arguments().size() == 1) {
        // The argument is a signed offset: -5000000 at position 100000000 gives 95000000.
        position += message.arguments().at(0).toLongLong();
        call += u' ' + QString::number(message.arguments().at(0).toLongLong());
    } else if (method != QStringLiteral("Next") && method != QStringLiteral("Previous")) {
        // SetPosition and Seek with a wrong number of arguments end here too. The early return
        // keeps refused commands out of `calls` and emits no called().
        m_bus.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), method));
        return true;
    }
    calls.append(call);
    // The reply leaves before called() is emitted, so whatever a slot announces follows it on the
    // bus.
    m_bus.send(message.createReply());
    Q_EMIT called(call);
    return true;
}

void FakeMprisPlayer::answer(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (message.member() == QStringLiteral("GetAll")) {
        ++readings;
        // The interface named in the request is not looked at; the player's properties are
        // returned for any.
        m_bus.send(message.createReply(QVariant::fromValue(properties())));
        Q_EMIT read();
        return;
    }
    if (message.member() == QStringLiteral("Get") && arguments.size() == 2) {
        const QVariantMap all = properties();
        const QString name = arguments.at(1).toString();
        if (all.contains(name)) {
            // Get replies with a single variant, hence the QDBusVariant around the value.
            m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
            return;
        }
    }
    // Reached by Set, by an unknown property name and by a Get without exactly two arguments.
    m_bus.send(
        message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), message.member()));
}
