#include "store/AppStore.h"

#include "audio/AudioDevices.h"
#include "audio/BackgroundSounds.h"
#include "audio/SystemAudioDevices.h"
#include "clipboard/ClipboardStore.h"
#include "icons/AssetStore.h"
#include "media/MediaService.h"
#include "model/AtomicFile.h"
#include "model/Catalog.h"
#include "model/Persistence.h"
#include "model/ProbeCounters.h"
#include "platform/Clock.h"
#include "routines/NativeProductivity.h"
#include "routines/WeatherLocation.h"
#include "services/connection/Keychain.h"
#include "store/InstalledApps.h"
#include "system/KeyboardCleaner.h"
#include "system/ProcessMonitor.h"
#include "system/RadioService.h"
#include "system/SystemMetrics.h"
#include "system/SystemTemperature.h"
#include "system/WallpaperService.h"
#include "usage/PerplexityUsage.h"
#include "windows/WindowService.h"
#include "windows/ZoomMeetingService.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto layoutSaveDelay = 250ms;
constexpr auto shortestSaveDelay = 250ms;
constexpr auto minimumContentSaveInterval = 10s;

constexpr qint64 assetItemLimit = 20'971'520;
constexpr qint64 assetTotalLimit = 209'715'200;
constexpr int assetArchivedLimit = 20;

// Writes the bytes of an unusable configuration beside it, never over an earlier copy.
QString writeRecoveryCopy(const QString &storageFile, const QByteArray &bytes, qint64 seconds)
{
    const QString folder = QFileInfo(storageFile).absolutePath();
    const QString base = QStringLiteral("config-recovery-%1").arg(seconds);
    QString name = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n) {
        name = base + QStringLiteral("-%1.json").arg(n);
    }
    AtomicFile::write(folder + QLatin1Char('/') + name, bytes);
    return name;
}

} // namespace

AppStore::AppStore(AppStoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_clock(m_environment.clock ? *m_environment.clock : Clock::system())
    , m_layoutSignature(DockConfiguration {})
{
    Q_ASSERT(m_environment.credentials);
    m_system = std::make_unique<SystemMetrics>();
    m_installedApps = std::make_unique<InstalledApps>(InstalledApps::defaultFolders());
    m_windows = std::make_unique<WindowService>();
    m_processes = std::make_unique<ProcessMonitor>();
    m_temperature = std::make_unique<SystemTemperature>();
    m_productivity = std::make_unique<NativeProductivity>();
    m_media = std::make_unique<MediaService>();
    m_zoom = std::make_unique<ZoomMeetingService>();
    m_audioAccess = std::make_unique<SystemAudioDevices>();
    m_audioDevices = std::make_unique<AudioDevices>(*m_audioAccess);
    m_radio = std::make_unique<RadioService>();
    m_sounds = std::make_unique<BackgroundSounds>();
    m_wallpaper = std::make_unique<WallpaperService>();
    m_cleaner = std::make_unique<KeyboardCleaner>();
    m_assets = std::make_unique<AssetStore>(m_environment.dataFolder, assetItemLimit, assetTotalLimit,
                                            assetArchivedLimit);
    m_clipboard = std::make_unique<ClipboardStore>(m_environment.dataFolder);
    m_keychain = m_environment.credentialService.isEmpty()
        ? std::make_unique<Keychain>(*m_environment.credentials)
        : std::make_unique<Keychain>(*m_environment.credentials, m_environment.credentialService);
    m_lastSave = m_clock.now();

    loadConfiguration();
    if (!m_ready) {
        return;
    }
    refreshActiveWidgetIndex();
    m_layoutSignature = LayoutSignature(m_config);
}

AppStore::~AppStore() = default;

void AppStore::loadConfiguration()
{
    if (m_environment.diagnostic) {
        m_config = DockConfiguration {};
        m_config.validate();
        m_ready = true;
        return;
    }

    QFile file(m_environment.storageFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_config = DockConfiguration {};
        m_config.validate();
        m_ready = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    try {
        DockConfiguration loaded = DockConfiguration::fromJson(bytes);
        loaded.validate();
        m_config = std::move(loaded);
        m_ready = true;
        m_loadedFromFile = true;
        return;
    } catch (const std::exception &failure) {
        m_config = DockConfiguration {};
        m_config.validate();
        const QString reason = QString::fromUtf8(failure.what());
        try {
            const QString copy
                = writeRecoveryCopy(m_environment.storageFile, bytes, m_clock.now().toSecsSinceEpoch());
            m_ready = true;
            setError(QStringLiteral("Could not load settings. The original file was preserved as ") + copy
                     + QStringLiteral(". ") + reason);
        } catch (const std::exception &writeFailure) {
            m_ready = false;
            setError(QStringLiteral("Settings recovery could not preserve the original file. ")
                     + QString::fromUtf8(writeFailure.what()));
        }
    }
}

void AppStore::setConfig(DockConfiguration configuration)
{
    m_config = std::move(configuration);
    ProbeCounters::bump(Probe::configMutation);
    refreshActiveWidgetIndex();
    if (m_ready) {
        scheduleSave();
    }
    Q_EMIT configChanged();
}

void AppStore::setError(std::optional<QString> message)
{
    m_error = std::move(message);
    Q_EMIT errorChanged();
}

WeatherLocation &AppStore::weatherLocation()
{
    if (!m_weatherLocation) {
        m_weatherLocation = std::make_unique<WeatherLocation>();
    }
    return *m_weatherLocation;
}

PerplexityUsage &AppStore::perplexity()
{
    if (!m_perplexity) {
        m_perplexity = std::make_unique<PerplexityUsage>();
    }
    return *m_perplexity;
}

QDateTime AppStore::now() const
{
    return m_frozenDate.value_or(m_clock.now());
}

void AppStore::refreshActiveWidgetIndex()
{
    QSet<QString> families;
    QSet<QString> kinds;
    QSet<QString> modes;
    if (!m_config.profiles.isEmpty()) {
        for (const DockWidget &widget : m_config.profiles.at(m_config.activeIndex()).widgets) {
            families.insert(Catalog::find(widget.kind).family);
            kinds.insert(widget.kind);
            modes.insert(widget.options.value(QStringLiteral("connectionMode")));
        }
    }
    m_activeFamilies = std::move(families);
    m_activeKinds = std::move(kinds);
    m_activeConnectionModes = std::move(modes);
    m_system->setNeeded(m_activeFamilies.contains(QStringLiteral("metric")));
}

void AppStore::scheduleSave()
{
    if (m_environment.diagnostic) {
        return;
    }
    LayoutSignature signature(m_config);
    const bool layoutChanged = !(signature == m_layoutSignature);
    if (layoutChanged) {
        m_layoutSignature = std::move(signature);
        if (m_onLayoutChange) {
            m_onLayoutChange();
        }
    }
    m_saveWork.reset();

    std::chrono::milliseconds delay = layoutSaveDelay;
    if (!layoutChanged) {
        // Wall time, never the frozen date: pacing is about real writes.
        const auto sinceLastSave = std::chrono::milliseconds(m_lastSave.msecsTo(m_clock.now()));
        delay = std::max<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(minimumContentSaveInterval) - sinceLastSave,
            shortestSaveDelay);
    }
    const QPointer<AppStore> guard(this);
    m_saveWork = m_clock.schedule(delay, [guard] {
        if (guard) {
            guard->save();
        }
    });
}

void AppStore::cancelPendingSave()
{
    m_saveWork.reset();
}

void AppStore::save()
{
    if (!m_ready) {
        return;
    }
    ProbeCounters::bump(Probe::configSave);
    m_lastSave = m_clock.now();
    try {
        Persistence::save(m_config, m_environment.storageFile);
    } catch (const std::exception &failure) {
        setError(QStringLiteral("Settings could not be saved: ") + QString::fromUtf8(failure.what()));
    }
}
