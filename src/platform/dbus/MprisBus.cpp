/*
 * Talks to media players over MPRIS and gives its callers plain, synchronous answers. Each request
 * is sent asynchronously and then waited for in awaitAll(), which runs a local event loop; replies
 * are turned into plain Qt values by plain() or into a PlayerFailure by failureOf(). While
 * watching is on, three kinds of bus signal are reduced to one playersChanged(), which carries no
 * data, so listeners read the players again. The only state besides the connection is whether the
 * signals are connected.
 */
#include "platform/dbus/MprisBus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QEventLoop>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString objectPath = u"/org/mpris/MediaPlayer2"_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
// Serves as both the service and the interface name, so calls to the bus itself pass it twice.
const QString busService = u"org.freedesktop.DBus"_s;
const QString busPath = u"/org/freedesktop/DBus"_s;

// Brings a timeout into the range the bus call takes. Zero or less becomes 1, because a negative
// number would mean the bus's default wait; 30 days, or 2592000000 ms, is cut to 2147483647
// instead of overflowing int.
int milliseconds(std::chrono::milliseconds timeout)
{
    return int(std::clamp<qint64>(timeout.count(), 1, std::numeric_limits<int>::max()));
}

PlayerFailure failureOf(const QDBusMessage &reply)
{
    // Has to come before the switch: an invalid message carries no error type and would otherwise
    // end up as refused.
    if (reply.type() == QDBusMessage::InvalidMessage) {
        // Given up before an answer came: the thread is ending.
        return { PlayerFailure::Kind::noAnswer, QString() };
    }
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
        // Takes in errors such as an unknown method, where the player is there but does not do
        // what was asked. A reply that lacks the expected content also lands here, with an empty
        // message.
        return { PlayerFailure::Kind::refused, reply.errorMessage() };
    }
}

PlayerFailure noBus()
{
    return { PlayerFailure::Kind::gone, u"There is no session bus."_s };
}

// Waits until every call is answered or has timed out, in a local event loop rather than a
// blocking wait: a thread told to end leaves the loop at once, and the calls still open then
// count as unanswered.
void awaitAll(const QList<QDBusPendingCall> &calls)
{
    // The handlers refer to the loop and the counter. Both are declared before the watchers, so
    // the watchers are destroyed first and cannot call into locals that are gone.
    QEventLoop loop;
    int waiting = 0;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
    for (const QDBusPendingCall &call : calls) {
        // A finished call is not counted. Of three calls with one already answered, waiting starts
        // at 2 and the second announcement ends the loop.
        if (call.isFinished()) {
            continue;
        }
        // A call that finishes meanwhile is still announced by its watcher.
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(call);
        ++waiting;
        QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, &loop, [&loop, &waiting] {
            if (--waiting == 0) {
                loop.quit();
            }
        });
        watchers.push_back(std::move(watcher));
    }
    // With nothing to wait for, no watcher would ever quit the loop, so it must not be entered.
    if (waiting > 0) {
        // Events other than user input are still handled here. Slots such as seeked(), and
        // whatever listens to playersChanged(), can therefore run before the waiting method
        // returns.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Gives a list made up of text alone as a QStringList, so "a", "b" is a QStringList while "a", 1
// stays a QVariantList. An empty list stays a QVariantList too, as it has no items to tell its
// type.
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
    // Does nothing when watching was not on.
    setWatching(false);
}

// Removes the D-Bus types at every depth by calling itself on what it unwraps. Values Qt has
// already decoded are handled first; what remains undecoded is a QDBusArgument and is read piece
// by piece.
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
    // Each asVariant() moves the read position on, so the key has to be read before the value, and
    // both between the begin and end of the entry.
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = plain(argument.asVariant());
            const QVariant item = plain(argument.asVariant());
            argument.endMapEntry();
            // Keys become text whatever their type, so a numeric key 7 is stored under "7".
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
        // A structure has a fixed number of fields, so it stays a QVariantList even when all of
        // them are text.
        return items;
    }
    default:
        // A single value is read directly; a variant comes out as a QDBusVariant, which the next
        // round of plain() unwraps.
        return plain(argument.asVariant());
    }
}

// Lists the bus names that belong to players. An empty list without a failure means that no player
// is running, while a failure means that the bus could not be asked.
PlayerAnswer<QStringList> MprisBus::players(std::chrono::milliseconds timeout)
{
    if (!m_bus.isConnected()) {
        return { {}, noBus() };
    }
    const QDBusMessage question
        = QDBusMessage::createMethodCall(busService, busPath, busService, u"ListNames"_s);
    const QDBusMessage reply = ask(question, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return { {}, failureOf(reply) };
    }
    QStringList names;
    for (const QString &name : reply.arguments().constFirst().toStringList()) {
        // A name that is the prefix and nothing more does not identify a player and is skipped.
        if (name.startsWith(namePrefix) && name.size() > namePrefix.size()) {
            names.append(name);
        }
    }
    // The bus promises no order, so sorting keeps the list the same between calls while the same
    // players run.
    names.sort();
    return { names, std::nullopt };
}

PlayerAnswer<QVariantMap> MprisBus::properties(const QString &player, std::chrono::milliseconds timeout)
{
    // The list always holds one answer for each player passed in, also on failure, which is why
    // taking the first is valid here.
    return propertiesOfEach({ player }, timeout).constFirst();
}

// Reads all players at once, with answer i belonging to player i. The calls of a round run side by
// side, so five silent players with a timeout of 500 ms cost about 500 ms, not 2500; the second
// round, for positions, can add one more timeout.
QList<PlayerAnswer<QVariantMap>> MprisBus::propertiesOfEach(const QStringList &players,
                                                            std::chrono::milliseconds timeout)
{
    QList<PlayerAnswer<QVariantMap>> answers;
    if (!m_bus.isConnected()) {
        for (qsizetype index = 0; index < players.size(); ++index) {
            answers.append({ {}, noBus() });
        }
        return answers;
    }
    QList<QDBusPendingCall> reads;
    for (const QString &player : players) {
        QDBusMessage question
            = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, u"GetAll"_s);
        question << playerInterface;
        reads.append(m_bus.asyncCall(question, milliseconds(timeout)));
    }
    awaitAll(reads);

    // The position is never announced, and some players leave it out of the whole set: it is
    // asked for by name.
    QList<QDBusPendingCall> positions;
    // Maps each extra read back to its player. If only the second of three players leaves out its
    // position, positions holds one call and positionOf holds 1, so the result goes to answers[1].
    QList<qsizetype> positionOf;
    for (qsizetype index = 0; index < players.size(); ++index) {
        const QDBusMessage reply = reads.at(index).reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // A failed player still gets an entry, otherwise the answers after it would shift to
            // the wrong players.
            answers.append({ {}, failureOf(reply) });
            continue;
        }
        const QVariantMap properties = plain(reply.arguments().constFirst()).toMap();
        answers.append({ properties, std::nullopt });
        if (!properties.contains(u"Position"_s)) {
            QDBusMessage position = QDBusMessage::createMethodCall(players.at(index), objectPath,
                                                                   propertiesInterface, u"Get"_s);
            position << playerInterface << u"Position"_s;
            positions.append(m_bus.asyncCall(position, milliseconds(timeout)));
            positionOf.append(index);
        }
    }
    awaitAll(positions);
    for (qsizetype index = 0; index < positions.size(); ++index) {
        const QDBusMessage answer = positions.at(index).reply();
        // A position that cannot be read is no failure of the player: its other properties are
        // kept and the "Position" key stays absent.
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
            answers[positionOf.at(index)].value.insert(u"Position"_s, plain(answer.arguments().constFirst()));
        }
    }
    return answers;
}

// Returns nothing on success, as the other calls to a player do.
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
    // Reached only by a value outside the enumerators handled above.
    return PlayerFailure { PlayerFailure::Kind::refused, QString() };
}

std::optional<PlayerFailure> MprisBus::setPosition(const QString &player, const QString &trackId,
                                                   qint64 microseconds, std::chrono::milliseconds timeout)
{
    // The argument types must match the player's signature: the track goes as an object path, not
    // as text, and the position as a 64-bit integer. The position is absolute, counted from the
    // start of the track.
    return callPlayer(player, u"SetPosition"_s,
                      { QVariant::fromValue(QDBusObjectPath(trackId)), QVariant::fromValue(microseconds) },
                      timeout);
}

std::optional<PlayerFailure> MprisBus::seek(const QString &player, qint64 microseconds,
                                            std::chrono::milliseconds timeout)
{
    // The offset is relative to the current position: -5000000 goes back five seconds.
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
    const QDBusMessage reply = ask(question, timeout);
    // Only the arrival of a reply is checked; its content is not looked at.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return failureOf(reply);
    }
    return std::nullopt;
}

// Sends one question and waits for it. If the loop ends before the answer comes, reply() gives an
// invalid message, which failureOf() reports as noAnswer.
QDBusMessage MprisBus::ask(const QDBusMessage &question, std::chrono::milliseconds timeout) const
{
    const QDBusPendingCall call = m_bus.asyncCall(question, milliseconds(timeout));
    awaitAll({ call });
    return call.reply();
}

void MprisBus::setWatching(bool watching)
{
    // Repeated requests are ignored, so each signal is connected once. Without a bus the flag is
    // left unchanged, and a later call can still turn watching on.
    if (watching == m_watching || !m_bus.isConnected()) {
        return;
    }
    m_watching = watching;
    // The bus delivers only what matches: the players' own announcements, from any player.
    const QStringList playerOnly { playerInterface };
    if (watching) {
        // Players that come or go. This Qt's service watcher takes no wildcard, so the bus's own
        // announcements are heard and the players' names picked out.
        m_bus.connect(busService, busPath, busService, u"NameOwnerChanged"_s, this,
                      SLOT(nameOwnerChanged(QString, QString, QString)));
        // The empty service name accepts any sender. The extra list is matched against the
        // signal's first argument, so changes to other interfaces on the same path are not
        // delivered.
        m_bus.connect(QString(), objectPath, propertiesInterface, u"PropertiesChanged"_s, playerOnly,
                      QString(), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.connect(QString(), objectPath, playerInterface, u"Seeked"_s, this, SLOT(seeked(qlonglong)));
    } else {
        // Disconnecting finds a connection by its arguments, so these three calls must repeat
        // those above exactly, including the argument match.
        m_bus.disconnect(busService, busPath, busService, u"NameOwnerChanged"_s, this,
                         SLOT(nameOwnerChanged(QString, QString, QString)));
        m_bus.disconnect(QString(), objectPath, propertiesInterface, u"PropertiesChanged"_s, playerOnly,
                         QString(), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.disconnect(QString(), objectPath, playerInterface, u"Seeked"_s, this, SLOT(seeked(qlonglong)));
    }
}

// Hears of every name on the bus and passes on only those with the player prefix. An arriving and
// a leaving player are announced alike, so the owners before and after are not needed.
void MprisBus::nameOwnerChanged(const QString &name, const QString &before, const QString &after)
{
    Q_UNUSED(before)
    Q_UNUSED(after)
    if (name.startsWith(namePrefix)) {
        Q_EMIT playersChanged();
    }
}

// The changed values are not passed on. A listener gets them by reading the properties again,
// which also covers those the player only marks as invalidated.
void MprisBus::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                 const QStringList &invalidated)
{
    Q_UNUSED(changed)
    Q_UNUSED(invalidated)
    if (interface == playerInterface) {
        Q_EMIT playersChanged();
    }
}

// A jump within the track is announced like any other change, and the new position is left to the
// next reading.
void MprisBus::seeked(qlonglong position)
{
    Q_UNUSED(position)
    Q_EMIT playersChanged();
}
