#include "services/handover/NativeDockState.h"

#include "services/ServicesLog.h"
#include "services/handover/DockPreferences.h"
#include "services/handover/PropertyList.h"
#include "model/AtomicFile.h"
#include "model/DataPaths.h"
#include "model/DomainError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>

namespace {

const QString autohideKey = QStringLiteral("autohide");
const QString delayKey = QStringLiteral("autohide-delay");
const QString absentMarker = QStringLiteral("__absent__");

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
    if (map.size() != 2 || !map.contains(autohideKey) || !map.contains(delayKey)) {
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

} // namespace

NativeDockState::NativeDockState(const QString &directory, DockPreferenceAccess &preferences)
    : m_url(directory + QLatin1Char('/') + QLatin1String(DataPaths::dockRecoveryFileName))
    , m_preferences(preferences)
{
    if (!QFileInfo::exists(m_url)) {
        return;
    }
    QFile file(m_url);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        m_recoveryError = QStringLiteral("The saved macOS Dock recovery file could not be read: %1.")
                              .arg(file.errorString());
        return;
    }
    const auto root = PropertyList::parse(bytes);
    if (!root) {
        m_recoveryError = QStringLiteral("The saved macOS Dock recovery file is not a property list.");
        return;
    }
    if (!isRecoveryDictionary(*root)) {
        m_recoveryError
            = QStringLiteral("The saved macOS Dock recovery file is invalid. It has been preserved.");
        return;
    }
    m_original = root->toMap();
    try {
        restore();
    } catch (const std::exception &error) {
        m_recoveryError = messageOf(error);
    }
}

void NativeDockState::apply(DockLayout layout)
{
    if (m_recoveryError) {
        throw DomainError(*m_recoveryError);
    }
    if (m_current == layout) {
        return;
    }
    if (!needsHandOver(layout)) {
        restore();
        m_current = layout;
        return;
    }
    if (!m_original) {
        takeSnapshot();
    }
    m_preferences.write(autohideKey, QVariant(true));
    m_preferences.write(delayKey, QVariant(layout == DockLayout::swap ? 0.0 : 1000.0));
    if (!m_preferences.synchronize()) {
        try {
            restore();
        } catch (const std::exception &failure) {
            // The hand-over error below says that the recovery data may have been kept.
            qCWarning(lcHandover) << "The Dock preferences could not be put back:" << failure.what();
        }
        throw DomainError(QStringLiteral(
            "macOS Dock preferences could not be saved. Recovery data was retained if restoration failed."));
    }
    m_current = layout;
    m_preferences.restart();
}

void NativeDockState::takeSnapshot()
{
    QVariantMap snapshot;
    for (const QString &key : { autohideKey, delayKey }) {
        const auto value = m_preferences.read(key);
        if (!value) {
            snapshot.insert(key, absentMarker);
        } else if (isBooleanOrNumber(*value)) {
            snapshot.insert(key, *value);
        } else {
            // A recovery file with such a value would not be replayed, so leave the Dock alone.
            throw DomainError(QStringLiteral("The macOS Dock preferences hold a value that Halvorn could not "
                                             "restore later, so they were left unchanged."));
        }
    }
    AtomicFile::write(m_url, PropertyList::toBinary(snapshot), AtomicFile::Sync::durable);
    m_original = snapshot;
}

void NativeDockState::restore()
{
    if (!m_original) {
        if (m_recoveryError) {
            throw DomainError(*m_recoveryError);
        }
        return;
    }
    for (auto it = m_original->cbegin(); it != m_original->cend(); ++it) {
        if (isAbsentMarker(it.value())) {
            m_preferences.write(it.key(), std::nullopt);
        } else {
            m_preferences.write(it.key(), it.value());
        }
    }
    if (!m_preferences.synchronize()) {
        throw DomainError(
            QStringLiteral("The original macOS Dock settings could not be restored. The recovery "
                           "file remains available for the next launch."));
    }
    QFile file(m_url);
    if (file.exists() && !file.remove()) {
        throw IoError(file.errorString());
    }
    m_original.reset();
    m_recoveryError.reset();
    m_current.reset();
    m_preferences.restart();
}

bool NativeDockState::setAsideInvalidFile()
{
    if (m_original || !m_recoveryError) {
        return false;
    }
    const QByteArray from = QFile::encodeName(m_url);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString suffix
            = attempt == 1 ? QStringLiteral(".invalid") : QStringLiteral(".invalid-%1").arg(attempt);
        const QByteArray to = QFile::encodeName(m_url + suffix);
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

bool NativeDockState::resetToSystemDefaults(DockPreferenceAccess &preferences)
{
    preferences.write(autohideKey, std::nullopt);
    preferences.write(delayKey, std::nullopt);
    const bool synchronized = preferences.synchronize();
    if (synchronized) {
        preferences.restart();
    }
    return synchronized;
}
