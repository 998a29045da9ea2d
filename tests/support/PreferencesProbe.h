#pragma once

#include "services/handover/DockPreferences.h"
#include "services/handover/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>

// Real preferences in a folder, watched: counts restarts, notes whether the recovery file and
// the desktop dock's record beside it were already on disk at each write, and can make the next
// synchronizations fail.
class PreferencesProbe : public DockPreferenceAccess
{
public:
    PreferencesProbe(const QString &folder, QString recoveryFile)
        : m_preferences(folder)
        , m_recoveryFile(std::move(recoveryFile))
    {
    }

    QString backend() const override { return name.isEmpty() ? m_preferences.backend() : name; }
    std::optional<QVariant> read(const QString &key) override { return m_preferences.read(key); }
    void write(const QString &key, const std::optional<QVariant> &value) override
    {
        recoveryFileAtWrites.append(QFile::exists(m_recoveryFile));
        recordAtWrites.append(
            QFile::exists(QFileInfo(m_recoveryFile).path() + "/desktop-dock-recovery.json"));
        m_preferences.write(key, value);
    }
    bool synchronize() override
    {
        if (failingSyncs > 0) {
            --failingSyncs;
            return false;
        }
        return m_preferences.synchronize();
    }
    void restart() override
    {
        ++restarts;
        m_preferences.restart();
    }

    // The desktop dock these stand for; none: the layer of our own, where no desktop dock runs.
    QString name;
    int restarts = 0;
    int failingSyncs = 0;
    QList<bool> recoveryFileAtWrites;
    QList<bool> recordAtWrites;

private:
    DockPreferences m_preferences;
    QString m_recoveryFile;
};

// The layer of our own standing in for a desktop's settings service that can stop answering:
// while stopped, nothing it is given is written.
class StoppableDockPreferences : public DockPreferences
{
public:
    using DockPreferences::DockPreferences;

    bool synchronize() override { return !stopped && DockPreferences::synchronize(); }
    bool unanswered() const override { return stopped; }

    bool stopped = false;
};

// Reads and writes property-list files the way another program would.
namespace PlistFile {

inline QVariantMap read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto root = PropertyList::parse(file.readAll());
    return root ? root->toMap() : QVariantMap();
}

inline QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "key=type:value" for each entry, so that false and 0, or 1000 and 1000.0, tell apart.
inline QStringList typed(const QVariantMap &map)
{
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        entries.append(it.key() + QLatin1Char('=') + QString::fromLatin1(it.value().metaType().name())
                       + QLatin1Char(':') + it.value().toString());
    }
    return entries;
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

} // namespace PlistFile
