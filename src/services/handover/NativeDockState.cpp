#include "services/handover/NativeDockState.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DataPaths.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/JsonWriter.h"
#include "services/ServicesLog.h"
#include "services/handover/DockPreferences.h"
#include "services/handover/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>

namespace {

const QString absentMarker = QStringLiteral("__absent__");
const QString backendKey = QStringLiteral("backend");
const QString valuesKey = QStringLiteral("values");

QString invalidFileSentence()
{
    return QStringLiteral("The saved desktop dock recovery file is invalid. It has been preserved.");
}

bool needsHandOver(DockLayout layout)
{
    return layout == DockLayout::swap || layout == DockLayout::replace
        || layout == DockLayout::replaceAutoHide;
}

bool isBooleanOrNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isAbsentMarker(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString && value.toString() == absentMarker;
}

// Exactly the two keys, each a Boolean, a number or the marker of an unset key: nothing else
// from a file is ever written into the Dock's preferences.
bool isRecoveryDictionary(const QVariant &root)
{
    if (root.metaType().id() != QMetaType::QVariantMap) {
        return false;
    }
    const QVariantMap map = root.toMap();
    if (map.size() != 2 || !map.contains(DockPreferenceAccess::autohideKey)
        || !map.contains(DockPreferenceAccess::delayKey)) {
        return false;
    }
    for (const QVariant &value : map) {
        if (!isBooleanOrNumber(value) && !isAbsentMarker(value)) {
            return false;
        }
    }
    return true;
}

QString messageOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Renames the file to the first of name.invalid, name.invalid-2, ... that no file has yet.
bool setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString suffix
            = attempt == 1 ? QStringLiteral(".invalid") : QStringLiteral(".invalid-%1").arg(attempt);
        const QByteArray to = QFile::encodeName(path + suffix);
        // Never over an earlier file set aside.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Largest recovery file read: the desktop dock's few settings, with ample room.
constexpr qint64 maximumRecoveryBytes = 4'194'304;

// The whole of a recovery file, or nothing with the sentence that says why in `error`. Read
// through the bounded reader: whatever lies at its place never holds the start.
std::optional<QByteArray> readRecoveryFile(const QString &path, std::optional<QString> &error)
{
    BoundedFile::Result file = BoundedFile::read(path, maximumRecoveryBytes);
    if (!file) {
        error = QStringLiteral("The saved desktop dock recovery file could not be read: %1.")
                    .arg(BoundedFile::reason(file, QStringLiteral("it")));
        return std::nullopt;
    }
    return std::move(file.bytes);
}

} // namespace

NativeDockState::NativeDockState(const QString &directory, DockPreferenceAccess &preferences)
    : m_url(directory + QLatin1Char('/') + QLatin1String(DataPaths::dockRecoveryFileName))
    , m_desktopUrl(directory + QLatin1Char('/') + QLatin1String(DataPaths::dockRecoveryDesktopFileName))
    , m_preferences(preferences)
{
    if (!QFileInfo::exists(m_url)) {
        return;
    }
    const std::optional<QByteArray> bytes = readRecoveryFile(m_url, m_recoveryError);
    if (!bytes) {
        return;
    }
    const auto root = PropertyList::parse(*bytes);
    if (!root) {
        m_recoveryError = QStringLiteral("The saved desktop dock recovery file is not a property list.");
        return;
    }
    if (!isRecoveryDictionary(*root)) {
        m_recoveryError = invalidFileSentence();
        return;
    }
    std::optional<Recorded> recorded = readRecorded();
    if (!recorded) {
        return;
    }
    m_original = root->toMap();
    m_recorded = std::move(recorded);
    try {
        restore();
    } catch (const std::exception &error) {
        m_recoveryError = messageOf(error);
    }
}

std::optional<NativeDockState::Recorded> NativeDockState::readRecorded()
{
    if (!QFileInfo::exists(m_desktopUrl)) {
        // Hand-overs from before the desktop docks were reached kept the two keys in a file of
        // our own, and nothing beside them.
        return Recorded { QLatin1String(DockPreferences::backendName), {} };
    }
    const std::optional<QByteArray> bytes = readRecoveryFile(m_desktopUrl, m_recoveryError);
    if (!bytes) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const QJsonObject root = document.object();
    const QJsonValue backend = root.value(backendKey);
    const QJsonValue values = root.value(valuesKey);
    if (!document.isObject() || root.size() != 2 || !backend.isString() || !values.isObject()) {
        m_recoveryError = invalidFileSentence();
        return std::nullopt;
    }
    // Staged here only to see that the recorded desktop dock takes them; restore() stages them
    // again.
    DockPreferenceAccess *target = m_preferences.recorded(backend.toString());
    if (!target || !target->putBack(values.toObject())) {
        m_recoveryError = invalidFileSentence();
        return std::nullopt;
    }
    return Recorded { backend.toString(), values.toObject() };
}

void NativeDockState::apply(DockLayout layout)
{
    if (m_recoveryError) {
        throw DomainError(*m_recoveryError);
    }
    if (m_current == layout && m_confirmed) {
        return;
    }
    if (!needsHandOver(layout)) {
        restore();
        m_current = layout;
        m_confirmed = true;
        return;
    }
    if (!m_original) {
        takeSnapshot();
    }
    m_preferences.write(DockPreferenceAccess::autohideKey, QVariant(true));
    m_preferences.write(DockPreferenceAccess::delayKey, QVariant(layout == DockLayout::swap ? 0.0 : 1000.0));
    if (!m_preferences.synchronize()) {
        try {
            restore();
        } catch (const std::exception &failure) {
            // The hand-over error below says that the recovery data may have been kept.
            qCWarning(lcHandover) << "The desktop dock preferences could not be put back:" << failure.what();
        }
        throw DomainError(QStringLiteral("The desktop dock preferences could not be saved. Recovery data "
                                         "was retained if restoration failed."));
    }
    m_current = layout;
    m_confirmed = true;
    m_preferences.restart();
}

void NativeDockState::takeSnapshot()
{
    QVariantMap snapshot;
    for (const QString &key : { DockPreferenceAccess::autohideKey, DockPreferenceAccess::delayKey }) {
        const auto value = m_preferences.read(key);
        if (!value) {
            snapshot.insert(key, absentMarker);
        } else if (isBooleanOrNumber(*value)) {
            snapshot.insert(key, *value);
        } else {
            // A recovery file with such a value would not be replayed, so leave the dock alone.
            throw DomainError(QStringLiteral("The desktop dock preferences hold a value that Halvorn could "
                                             "not restore later, so they were left unchanged."));
        }
    }
    const std::optional<QJsonObject> values = m_preferences.nativeValues();
    if (!values) {
        throw DomainError(QStringLiteral("The desktop dock preferences could not be read, so they were left "
                                         "unchanged."));
    }
    Recorded recorded { m_preferences.backend(), *values };
    const QJsonObject record { { backendKey, recorded.backend }, { valuesKey, recorded.values } };
    // The record goes first: a recovery file always has its record beside it.
    AtomicFile::write(m_desktopUrl, JsonWriter::write(record), AtomicFile::Sync::durable);
    AtomicFile::write(m_url, PropertyList::toBinary(snapshot), AtomicFile::Sync::durable);
    m_original = snapshot;
    m_recorded = std::move(recorded);
}

void NativeDockState::restore()
{
    if (!m_original) {
        if (m_recoveryError) {
            throw DomainError(*m_recoveryError);
        }
        return;
    }
    const QString restoreFailed = QStringLiteral("The original desktop dock settings could not be restored. "
                                                 "The recovery file remains available for the next launch.");
    DockPreferenceAccess *target = m_preferences.recorded(m_recorded->backend);
    if (!target) {
        throw DomainError(restoreFailed);
    }
    if (!m_recorded->values.isEmpty()) {
        // The desktop dock's own values, exactly as they were.
        if (!target->putBack(m_recorded->values)) {
            throw DomainError(invalidFileSentence());
        }
    } else {
        for (auto it = m_original->cbegin(); it != m_original->cend(); ++it) {
            if (isAbsentMarker(it.value())) {
                target->write(it.key(), std::nullopt);
            } else {
                target->write(it.key(), it.value());
            }
        }
    }
    if (!target->synchronize()) {
        throw DomainError(restoreFailed);
    }
    QFile file(m_url);
    if (file.exists() && !file.remove()) {
        qCWarning(lcHandover) << "The recovery file could not be removed:" << file.errorString();
        throw IoError(
            QStringLiteral("The desktop dock's settings are back, but their recovery file could not "
                           "be removed, so Halvorn puts them back again when it next starts. Check "
                           "that Halvorn may change %1.")
                .arg(DisplayText::quoted(QFileInfo(m_url).absolutePath())));
    }
    // Without the recovery file the record is never read again, so one left behind does no harm.
    QFile record(m_desktopUrl);
    if (record.exists() && !record.remove()) {
        qCWarning(lcHandover) << "The desktop dock's record could not be removed:" << record.errorString();
    }
    m_original.reset();
    m_recorded.reset();
    m_recoveryError.reset();
    m_current.reset();
    m_confirmed = true;
    target->restart();
}

bool NativeDockState::setAsideInvalidFile()
{
    if (m_original || !m_recoveryError) {
        return false;
    }
    if (!setAside(m_url)) {
        return false;
    }
    // The record belongs to the file set aside and goes with it.
    if (QFileInfo::exists(m_desktopUrl) && !setAside(m_desktopUrl)) {
        qCWarning(lcHandover) << "The desktop dock's record could not be set aside.";
    }
    return true;
}

bool NativeDockState::resetToSystemDefaults(DockPreferenceAccess &preferences)
{
    preferences.write(DockPreferenceAccess::autohideKey, std::nullopt);
    preferences.write(DockPreferenceAccess::delayKey, std::nullopt);
    const bool synchronized = preferences.synchronize();
    if (synchronized) {
        preferences.restart();
    }
    return synchronized;
}
