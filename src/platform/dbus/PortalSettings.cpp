/*
 * Reports chosen desktop settings through one signal, fed from two sources: an asynchronous read
 * of each key at construction, and the portal's change notifications. Both peel the value's
 * variants before emitting. The list of changed keys links them, letting a notification overrule a
 * read still on its way.
 */
#include "platform/dbus/PortalSettings.h"

#include "platform/PlatformLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSettings::PortalSettings(const QDBusConnection &bus, const QList<Key> &keys, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_keys(keys)
{
    // Subscribing comes before the reads, so a change made between a read's answer and the
    // subscription cannot be missed.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    // The answers arrive through the event loop, which gives the creator time to connect to
    // valueChanged after construction.
    for (const Key &key : std::as_const(m_keys)) {
        read(key);
    }
}

// Peels one layer per turn, whatever the depth: a variant holding a variant holding 1 takes two
// turns and returns 1. A value without a wrapper comes back unchanged.
QVariant PortalSettings::unwrapped(QVariant value)
{
    for (;;) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
            continue;
        }
        // A nested value may still be in marshalled form. Only a variant is opened here; a
        // structure or array is returned as the QDBusArgument for the receiver to decode.
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentType() == QDBusArgument::VariantType) {
                QDBusVariant inner;
                argument >> inner;
                value = inner.variant();
                continue;
            }
        }
        return value;
    }
}

void PortalSettings::read(const Key &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << key.group << key.key;
    // Owned by this object, so a pending read ends with it and the callback cannot run on a
    // destroyed receiver. The key is captured by copy because the answer comes after this method
    // has returned.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        if (reply.isError()) {
            // Without a portal every read fails alike: say so once.
            if (reply.error().type() != QDBusError::ServiceUnknown) {
                qCDebug(lcPlatform) << "the desktop portal has no setting" << key.group << key.key << ":"
                                    << reply.error().message();
            } else if (!m_toldNoPortal) {
                m_toldNoPortal = true;
                qCDebug(lcPlatform) << "no desktop portal answers:" << reply.error().message();
            }
            return;
        }
        if (m_changed.contains(key)) {
            return;
        }
        Q_EMIT valueChanged(key.group, key.key, unwrapped(reply.argumentAt(0)));
    });
}

void PortalSettings::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    const Key changed { group, key };
    // The subscription names no key, so changes to unwatched settings arrive too and are dropped
    // here.
    if (!m_keys.contains(changed)) {
        return;
    }
    // Each key is recorded once, so the list never outgrows the watched keys however often a
    // setting changes.
    if (!m_changed.contains(changed)) {
        m_changed.append(changed);
    }
    Q_EMIT valueChanged(group, key, unwrapped(value.variant()));
}
