#include "platform/dbus/MprisBus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString objectPath = u"/org/mpris/MediaPlayer2"_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

int milliseconds(std::chrono::milliseconds timeout)
{
    return int(std::clamp<qint64>(timeout.count(), 1, std::numeric_limits<int>::max()));
}

PlayerFailure failureOf(const QDBusMessage &reply)
{
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return { PlayerFailure::Kind::noAnswer, reply.errorMessage() };
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
        return { PlayerFailure::Kind::gone, reply.errorMessage() };
    default:
        return { PlayerFailure::Kind::refused, reply.errorMessage() };
    }
}

PlayerFailure noBus()
{
    return { PlayerFailure::Kind::gone, u"There is no session bus."_s };
}

QVariant listOf(const QVariantList &items)
{
    const bool allText = std::all_of(items.cbegin(), items.cend(), [](const QVariant &item) {
        return item.typeId() == QMetaType::QString;
    });
    if (allText && !items.isEmpty()) {
        QStringList texts;
        for (const QVariant &item : items) {
            texts.append(item.toString());
        }
        return texts;
    }
    return items;
}

} // namespace

MprisBus::MprisBus(const QDBusConnection &bus, QObject *parent)
    : MediaPlayerBus(parent)
    , m_bus(bus)
{
}

MprisBus::~MprisBus()
{
    setWatching(false);
}

QVariant MprisBus::plain(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusVariant>()) {
        return plain(value.value<QDBusVariant>().variant());
    }
    if (type == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (type == QMetaType::fromType<QDBusSignature>()) {
        return value.value<QDBusSignature>().signature();
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.toMap();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            entry.value() = plain(entry.value());
        }
        return map;
    }
    if (type == QMetaType::fromType<QVariantList>()) {
        QVariantList items;
        for (const QVariant &item : value.toList()) {
            items.append(plain(item));
        }
        return listOf(items);
    }
    if (type != QMetaType::fromType<QDBusArgument>()) {
        return value;
    }

    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = plain(argument.asVariant());
            const QVariant item = plain(argument.asVariant());
            argument.endMapEntry();
            map.insert(key.toString(), item);
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList items;
        argument.beginArray();
        while (!argument.atEnd()) {
            items.append(plain(argument.asVariant()));
        }
        argument.endArray();
        return listOf(items);
    }
    case QDBusArgument::StructureType: {
        QVariantList items;
        argument.beginStructure();
        while (!argument.atEnd()) {
            items.append(plain(argument.asVariant()));
        }
        argument.endStructure();
        return items;
    }
    default:
        return plain(argument.asVariant());
    }
}

PlayerAnswer<QStringList> MprisBus::players(std::chrono::milliseconds timeout)
{
    if (!m_bus.isConnected()) {
        return { {}, noBus() };
    }
    const QDBusMessage question = QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"ListNames"_s);
    const QDBusMessage reply = m_bus.call(question, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return { {}, failureOf(reply) };
    }
    QStringList names;
    for (const QString &name : reply.arguments().constFirst().toStringList()) {
        if (name.startsWith(namePrefix) && name.size() > namePrefix.size()) {
            names.append(name);
        }
    }
    names.sort();
    return { names, std::nullopt };
}

PlayerAnswer<QVariantMap> MprisBus::properties(const QString &player, std::chrono::milliseconds timeout)
{
    if (!m_bus.isConnected()) {
        return { {}, noBus() };
    }
    QDBusMessage question
        = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, u"GetAll"_s);
    question << playerInterface;
    const QDBusMessage reply = m_bus.call(question, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return { {}, failureOf(reply) };
    }
    QVariantMap properties = plain(reply.arguments().constFirst()).toMap();
    if (properties.contains(u"Position"_s)) {
        return { properties, std::nullopt };
    }
    // The position is never announced, and some players leave it out of the whole set: it is
    // asked for by name.
    QDBusMessage position = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, u"Get"_s);
    position << playerInterface << u"Position"_s;
    const QDBusMessage answer = m_bus.call(position, QDBus::Block, milliseconds(timeout));
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
        properties.insert(u"Position"_s, plain(answer.arguments().constFirst()));
    }
    return { properties, std::nullopt };
}

std::optional<PlayerFailure> MprisBus::send(const QString &player, Command command,
                                            std::chrono::milliseconds timeout)
{
    switch (command) {
    case Command::playPause:
        return callPlayer(player, u"PlayPause"_s, {}, timeout);
    case Command::next:
        return callPlayer(player, u"Next"_s, {}, timeout);
    case Command::previous:
        return callPlayer(player, u"Previous"_s, {}, timeout);
    }
    return PlayerFailure { PlayerFailure::Kind::refused, QString() };
}

std::optional<PlayerFailure> MprisBus::setPosition(const QString &player, const QString &trackId,
                                                   qint64 microseconds, std::chrono::milliseconds timeout)
{
    return callPlayer(player, u"SetPosition"_s,
                      { QVariant::fromValue(QDBusObjectPath(trackId)), QVariant::fromValue(microseconds) },
                      timeout);
}

std::optional<PlayerFailure> MprisBus::seek(const QString &player, qint64 microseconds,
                                            std::chrono::milliseconds timeout)
{
    return callPlayer(player, u"Seek"_s, { QVariant::fromValue(microseconds) }, timeout);
}

std::optional<PlayerFailure> MprisBus::callPlayer(const QString &player, const QString &method,
                                                  const QVariantList &arguments,
                                                  std::chrono::milliseconds timeout)
{
    if (!m_bus.isConnected()) {
        return noBus();
    }
    QDBusMessage question = QDBusMessage::createMethodCall(player, objectPath, playerInterface, method);
    question.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(question, QDBus::Block, milliseconds(timeout));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return failureOf(reply);
    }
    return std::nullopt;
}

void MprisBus::setWatching(bool watching)
{
    if (watching == m_watching || !m_bus.isConnected()) {
        return;
    }
    m_watching = watching;
    // The bus delivers only what matches: the players' own announcements, from any player.
    const QStringList playerOnly { playerInterface };
    if (watching) {
        m_bus.connect(QString(), objectPath, propertiesInterface, u"PropertiesChanged"_s, playerOnly,
                      QString(), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.connect(QString(), objectPath, playerInterface, u"Seeked"_s, this, SLOT(seeked(qlonglong)));
    } else {
        m_bus.disconnect(QString(), objectPath, propertiesInterface, u"PropertiesChanged"_s, playerOnly,
                         QString(), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.disconnect(QString(), objectPath, playerInterface, u"Seeked"_s, this, SLOT(seeked(qlonglong)));
    }
}

void MprisBus::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                 const QStringList &invalidated)
{
    Q_UNUSED(changed)
    Q_UNUSED(invalidated)
    if (interface == playerInterface) {
        Q_EMIT playersChanged();
    }
}

void MprisBus::seeked(qlonglong position)
{
    Q_UNUSED(position)
    Q_EMIT playersChanged();
}
