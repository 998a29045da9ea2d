#include "services/handover/DockPreferences.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "services/ServicesLog.h"
#include "services/handover/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

namespace {

// The domain as it is on disk: an empty one when there is no file, nothing when the file
// cannot be read or is not a dictionary.
std::optional<QVariantMap> load(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return QVariantMap();
    }
    // Through the bounded reader: whatever lies at its place never holds the hand-over.
    constexpr qint64 largestDomain = 4'194'304;
    const BoundedFile::Result file = BoundedFile::read(path, largestDomain);
    if (!file) {
        return std::nullopt;
    }
    const QByteArray &bytes = file.bytes;
    if (bytes.isEmpty()) {
        // Nothing there that writing could lose.
        return QVariantMap();
    }
    const auto root = PropertyList::parse(bytes);
    if (!root || root->metaType().id() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return root->toMap();
}

} // namespace

DockPreferences::DockPreferences(QString folder)
    : m_folder(std::move(folder))
{
}

QString DockPreferences::filePath() const
{
    const QString path = m_folder + QLatin1String("/desktop-dock.plist");
    // The name older builds gave the layer; the values in it are the hand-over's to replay.
    const QString earlier = m_folder + QLatin1String("/com.apple.dock.plist");
    if (!QFileInfo::exists(path) && QFileInfo(earlier).isFile() && !QFile::rename(earlier, path)) {
        qCWarning(lcHandover) << "The hand-over's own preferences could not be moved to" << path;
    }
    return path;
}

std::optional<QVariant> DockPreferences::read(const QString &key)
{
    const auto pending = m_pending.constFind(key);
    if (pending != m_pending.cend()) {
        return *pending;
    }
    const auto domain = load(filePath());
    if (!domain || !domain->contains(key)) {
        return std::nullopt;
    }
    return domain->value(key);
}

void DockPreferences::write(const QString &key, const std::optional<QVariant> &value)
{
    m_pending.insert(key, value);
}

bool DockPreferences::synchronize()
{
    if (m_pending.isEmpty()) {
        return true;
    }
    auto domain = load(filePath());
    if (!domain) {
        return false;
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value()) {
            domain->insert(it.key(), *it.value());
        } else {
            domain->remove(it.key());
        }
    }
    try {
        const QByteArray bytes = PropertyList::toBinary(*domain);
        AtomicFile::makeFolders(m_folder);
        // Durable, because the recovery file is removed once the restored values are written.
        AtomicFile::write(filePath(), bytes, AtomicFile::Sync::durable);
    } catch (const std::exception &failure) {
        qCWarning(lcHandover) << "The desktop dock's settings could not be written:" << failure.what();
        return false;
    }
    m_pending.clear();
    return true;
}

QString DockPreferences::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Halvorn");
}
