#include "platform/dbus/ColorSchemePortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcColorScheme, "halvorn.platform.colorscheme")

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() wraps the value in one variant more than the signal does; peel every layer.
QVariant unwrapped(QVariant value)
{
    for (;;) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
            continue;
        }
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

} // namespace

ColorSchemePortal::ColorSchemePortal(const QDBusConnection &bus, QObject *parent)
    : ColorSchemePreference(parent)
    , m_bus(bus)
{
    m_bus.connect(service, path, settings, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(service, path, settings, QStringLiteral("Read"));
    read << appearance << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCDebug(lcColorScheme) << "no colour scheme from the desktop portal:" << reply.error().message();
            return;
        }
        apply(fromPortalValue(unwrapped(reply.argumentAt(0))));
    });
}

ColorScheme ColorSchemePortal::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok && number == 1 ? ColorScheme::dark : ColorScheme::light;
}

void ColorSchemePortal::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearance && key == colorSchemeKey) {
        apply(fromPortalValue(unwrapped(value.variant())));
    }
}

void ColorSchemePortal::apply(ColorScheme scheme)
{
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    Q_EMIT changed();
}
