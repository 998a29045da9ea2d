/*
 * Maps the two hand-over keys onto four GSettings keys of a GNOME dock and back. write() and
 * putBack() only stage changes; synchronize() merges both stages, writes what differs, waits for
 * the store and checks that the values read back. read() answers from the store, so a staged
 * change does not show there before synchronize(). nativeValues() records the user's own settings
 * as text in the form putBack() takes. The schema may not be there, in which case m_keys is null
 * and each method has its own answer for that.
 */
#include "services/handover/GnomeDockPreferences.h"

#include "platform/gsettings/GSettingsKeys.h"
#include "services/ServicesLog.h"

#include <QLocale>
#include <algorithm>

namespace {

const QString dockFixed = QStringLiteral("dock-fixed");
const QString autohide = QStringLiteral("autohide");
const QString intellihide = QStringLiteral("intellihide");
const QString showDelay = QStringLiteral("show-delay");

const QString schemaMember = QStringLiteral("schema");
const QString keysMember = QStringLiteral("keys");

QString booleanText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// GVariant text of a double: always with a point, so that it never reads as an integer.
QString doubleText(double value)
{
    // 17 significant digits bring the same double back when read: 0.2 becomes 0.20000000000000001,
    // and 5 becomes "5" and then "5.0" below.
    QString text = QString::number(value, 'g', 17);
    // The 'e' stands for an exponent as in "1e+20", the 'n' for "nan" and "inf"; none of these
    // takes a ".0".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n'))) {
        text += QLatin1String(".0");
    }
    return text;
}

} // namespace

GnomeDockPreferences::GnomeDockPreferences(const QString &schemaId)
    : m_schemaId(schemaId)
    , m_keys(GSettingsKeys::open(schemaId))
{
}

GnomeDockPreferences::~GnomeDockPreferences() = default;

QStringList GnomeDockPreferences::settings() const
{
    // Stays empty without m_keys, so a present.contains() test elsewhere also guards the pointer.
    QStringList present;
    if (m_keys) {
        for (const QString &name : { dockFixed, autohide, intellihide, showDelay }) {
            if (m_keys->has(name)) {
                present.append(name);
            }
        }
    }
    return present;
}

std::optional<QVariant> GnomeDockPreferences::read(const QString &key)
{
    const QStringList present = settings();
    if (key == autohideKey) {
        const bool fixedSet = present.contains(dockFixed) && m_keys->userValue(dockFixed);
        const bool autohideSet = present.contains(autohide) && m_keys->userValue(autohide);
        // When the user has set neither key, the answer is "not set" and not the schema's default.
        if (!fixedSet && !autohideSet) {
            return std::nullopt;
        }
        const bool fixed = present.contains(dockFixed) && m_keys->value(dockFixed) == QLatin1String("true");
        const bool hides = !present.contains(autohide) || m_keys->value(autohide) == QLatin1String("true");
        // A fixed dock does not hide, whatever autohide says: dock-fixed "true" with autohide
        // "true" reads as false. Where the schema has no autohide key, a dock that is not fixed
        // counts as hiding.
        return QVariant(!fixed && hides);
    }
    if (key == delayKey && present.contains(showDelay)) {
        const std::optional<QString> text = m_keys->userValue(showDelay);
        bool ok = false;
        // The C locale, because GVariant text has a decimal point whatever the user's language.
        // With no user value `ok` stays false and the key reads as not set.
        const double seconds = text ? QLocale::c().toDouble(*text, &ok) : 0.0;
        if (ok) {
            return QVariant(seconds);
        }
    }
    return std::nullopt;
}

void GnomeDockPreferences::write(const QString &key, const std::optional<QVariant> &value)
{
    m_pending.insert(key, value);
}

bool GnomeDockPreferences::synchronize()
{
    // Both stages are emptied before anything can fail, so a caller that gets false has to stage
    // its changes again.
    const QMap<QString, std::optional<QVariant>> pending = std::exchange(m_pending, {});
    const QMap<QString, std::optional<QString>> putBack = std::exchange(m_putBack, {});
    if (!m_keys) {
        // Without the schema, only a call with nothing staged succeeds.
        return pending.isEmpty() && putBack.isEmpty();
    }
    if (m_keys->flushing()) {
        // Given more now, a stopped store would only queue it behind what it has not taken.
        qCWarning(lcHandover) << "GNOME's settings store has not taken the last dock settings yet";
        return false;
    }
    QMap<QString, std::optional<QString>> changes;
    if (pending.contains(autohideKey)) {
        const std::optional<QVariant> &value = pending.value(autohideKey);
        if (!value) {
            changes.insert(dockFixed, std::nullopt);
            changes.insert(autohide, std::nullopt);
            changes.insert(intellihide, std::nullopt);
        } else if (value->toBool()) {
            // Intellihide would bring the dock back whenever no window covers it.
            changes.insert(dockFixed, booleanText(false));
            changes.insert(autohide, booleanText(true));
            changes.insert(intellihide, booleanText(false));
        } else {
            // One key is enough to keep the dock in view, as read() puts dock-fixed above
            // autohide; the user's other two settings stay as they are.
            changes.insert(dockFixed, booleanText(true));
        }
    }
    if (pending.contains(delayKey) && m_keys->has(showDelay)) {
        const std::optional<QVariant> &value = pending.value(delayKey);
        if (!value) {
            changes.insert(showDelay, std::nullopt);
        } else {
            // Kept within what the schema takes: -1 becomes 0.0, and with a maximum of 1 a delay
            // of 5 is written as "1.0".
            double seconds = std::max(0.0, value->toDouble());
            if (const std::optional<double> largest = m_keys->maximum(showDelay)) {
                seconds = std::min(seconds, *largest);
            }
            changes.insert(showDelay, doubleText(seconds));
        }
    }
    for (auto it = putBack.cbegin(); it != putBack.cend(); ++it) {
        // Comes last so that recorded values win: removing the "autohide" key stages a reset of
        // dock-fixed, and a recorded "false" for it replaces that reset.
        changes.insert(it.key(), it.value());
    }

    const QStringList present = settings();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // What already holds its value is left alone: a locked setting then still takes back the
        // value it never lost.
        if (!present.contains(it.key()) || m_keys->holds(it.key(), it.value())) {
            continue;
        }
        const bool written = it.value() ? m_keys->set(it.key(), *it.value()) : m_keys->reset(it.key());
        if (!written) {
            qCWarning(lcHandover) << "GNOME dock setting" << it.key() << "could not be written";
            // Stops at the first refusal. Keys handled earlier may have been handed over by then,
            // so false does not mean that nothing changed.
            return false;
        }
    }
    if (!m_keys->sync()) {
        // The changes may still arrive, but unconfirmed they count as not written.
        qCWarning(lcHandover) << "GNOME's settings store did not confirm the dock settings";
        return false;
    }
    // A store that refused the change drops it: only what reads back counts as written.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // Goes over the settings skipped above as well. A key the schema lacks is passed over in
        // both loops and does not fail the call.
        if (present.contains(it.key()) && !m_keys->holds(it.key(), it.value())) {
            qCWarning(lcHandover) << "GNOME dock setting" << it.key() << "did not keep its new value";
            return false;
        }
    }
    return true;
}

bool GnomeDockPreferences::unanswered() const
{
    // Asked afresh each time, so there is no flag to clear once the store has caught up.
    return m_keys && m_keys->flushing();
}

std::optional<QJsonObject> GnomeDockPreferences::nativeValues()
{
    if (!m_keys) {
        return std::nullopt;
    }
    QJsonObject keys;
    for (const QString &name : settings()) {
        const std::optional<QString> text = m_keys->userValue(name);
        // Null records that the user had set nothing; putBack() turns it into a reset, so the
        // default is not pinned as a user value.
        keys.insert(name, text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null));
    }
    // The schema's id goes along so that putBack() can refuse values taken from another dock's
    // schema.
    return QJsonObject { { schemaMember, m_schemaId }, { keysMember, keys } };
}

bool GnomeDockPreferences::putBack(const QJsonObject &values)
{
    const QJsonValue keys = values.value(keysMember);
    if (values.size() != 2 || values.value(schemaMember) != QJsonValue(m_schemaId) || !keys.isObject()) {
        return false;
    }
    // A fixed list and not settings(): a recorded key that the schema now lacks is still accepted,
    // and synchronize() skips it.
    const QStringList known { dockFixed, autohide, intellihide, showDelay };
    // Collected apart from m_putBack, so a refusal halfway through leaves what was staged before
    // untouched.
    QMap<QString, std::optional<QString>> staged;
    const QJsonObject entries = keys.toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            return false;
        }
        if (it.value().isNull()) {
            staged.insert(it.key(), std::nullopt);
            continue;
        }
        // Without the schema the text cannot be checked; writing fails then anyway.
        if (!it.value().isString()
            || (m_keys && m_keys->has(it.key()) && !m_keys->accepts(it.key(), it.value().toString()))) {
            return false;
        }
        staged.insert(it.key(), it.value().toString());
    }
    // Replaces the whole earlier stage, where write() adds key by key.
    m_putBack = staged;
    return true;
}
