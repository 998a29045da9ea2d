#include "store/ConfigurationFile.h"

#include "model/common/AtomicFile.h"
#include "model/common/BlockingPool.h"
#include "model/common/BoundedFile.h"
#include "model/common/DataPaths.h"
#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "model/common/JsonWriter.h"
#include "model/configuration/Persistence.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/audio/AppVolumeRecovery.h"
#include "store/StoreLog.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr auto layoutSaveDelay = 250ms;
constexpr auto shortestSaveDelay = 250ms;
constexpr auto minimumContentSaveInterval = 10s;
// How long quitting waits for the last settings to reach the disk. Together with the wait for
// the program's other threads it keeps a quit within five seconds when the disk hangs.
constexpr auto finishLimit = 2s;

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

DockConfiguration defaults()
{
    DockConfiguration configuration;
    configuration.validate();
    return configuration;
}

// The sentence to publish when the write fails.
std::optional<QString> write(const DockConfiguration &configuration, const QString &path)
{
    try {
        Persistence::save(configuration, path);
    } catch (const IoError &failure) {
        return QStringLiteral("Settings could not be saved: ") + FileFailure::reason(failure) + u'.';
    } catch (const DomainError &refusal) {
        // Validation's own sentence.
        return QStringLiteral("Settings could not be saved: ") + refusal.message();
    } catch (const EncodingError &) {
        // Validation leaves some numbers, such as the background's blur, as they are.
        return QStringLiteral("Settings could not be saved: a setting holds a number that cannot be written.");
    } catch (const std::exception &failure) {
        qCWarning(lcStore) << "The configuration could not be saved:" << failure.what();
        return QStringLiteral("Settings could not be saved.");
    }
    return std::nullopt;
}

// Its one thread takes the writes of the program's configuration, which a hung disk may hold.
QThreadPool &writers()
{
    static QThreadPool &pool = BlockingPool::make(1);
    return pool;
}

} // namespace

// What the caller and the writing thread share. It outlives the file object while a write is
// under way on a disk that does not answer.
struct ConfigurationFile::Writer
{
    QString path;
    std::mutex lock;
    std::condition_variable idle;
    // The configuration to write next; a later one replaces it.
    std::optional<DockConfiguration> next;
    bool writing = false;
    QStringList failures;
    // Told of failures; gone with the file object.
    ConfigurationFile *owner = nullptr;

    void run()
    {
        std::unique_lock held(lock);
        while (next) {
            const DockConfiguration configuration = std::move(*next);
            next.reset();
            held.unlock();
            const std::optional<QString> failure = write(configuration, path);
            held.lock();
            if (failure) {
                failures.append(*failure);
                if (owner) {
                    // Dropped, should the owner go before the main thread gets to it.
                    QMetaObject::invokeMethod(owner, &ConfigurationFile::reportFailures,
                                              Qt::QueuedConnection);
                }
            }
        }
        writing = false;
        idle.notify_all();
    }
};

ConfigurationFile::ConfigurationFile(QString path, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_clock(clock)
    , m_lastSave(clock.monotonic())
    , m_writer(std::make_shared<Writer>())
{
    m_writer->path = m_path;
    m_writer->owner = this;
}

ConfigurationFile::~ConfigurationFile()
{
    // Nobody is told any more: the store that listens is going.
    waitForWrites();
    const std::lock_guard held(m_writer->lock);
    m_writer->owner = nullptr;
}

ConfigurationFile::Loaded ConfigurationFile::load() const
{
    // Defaults must never overwrite a file that is there but could not be read.
    const auto unreadable = [](const QString &reason) {
        return Loaded { defaults(), false, false,
                        QStringLiteral("Settings could not be read, so nothing will be saved until Halvorn "
                                       "starts again: ")
                            + endSentence(reason) };
    };
    const BoundedFile::Result file = BoundedFile::read(m_path, DockConfiguration::maximumFileBytes);
    if (file.refusal == BoundedFile::Refusal::missing && !QFileInfo(m_path).isSymLink()) {
        return Loaded { defaults(), true, false, std::nullopt };
    }
    if (!file) {
        return unreadable(BoundedFile::reason(file, QString::fromLatin1(DataPaths::configFileName)));
    }
    const QByteArray &bytes = file.bytes;

    try {
        DockConfiguration loaded = DockConfiguration::fromJson(bytes);
        loaded.validate();
        return Loaded { std::move(loaded), true, true, std::nullopt };
    } catch (const std::exception &failure) {
        const QString reason = QString::fromUtf8(failure.what());
        try {
            const QString copy = writeRecoveryCopy(m_path, bytes, m_clock.now().toSecsSinceEpoch());
            return Loaded { defaults(), true, false,
                            QStringLiteral("Could not load settings. The original file was preserved as ")
                                + copy + QStringLiteral(". ") + reason };
        } catch (const IoError &writeFailure) {
            return Loaded { defaults(), false, false,
                            QStringLiteral("Settings recovery could not preserve the original file. ")
                                + FileFailure::sentence(writeFailure) };
        }
    }
}

int ConfigurationFile::removeLeftovers() const
{
    // The files our writer keeps beside the configuration.
    const QFileInfo file(m_path);
    int removed = 0;
    for (const QString &name :
         { file.fileName(), QString::fromLatin1(DataPaths::windowRecoveryFileName),
           QString::fromLatin1(DataPaths::dockRecoveryFileName), QString::fromLatin1(DataPaths::dockRecoveryDesktopFileName),
           QString::fromLatin1(AppVolumeRecovery::fileName) }) {
        removed += AtomicFile::removeLeftovers(file.absolutePath(), name);
    }
    return removed;
}

void ConfigurationFile::save(const DockConfiguration &configuration)
{
    ProbeCounters::bump(Probe::configSave);
    m_lastSave = m_clock.monotonic();
    const std::lock_guard held(m_writer->lock);
    m_writer->next = configuration;
    if (!m_writer->writing) {
        m_writer->writing = true;
        writers().start([writer = m_writer] { writer->run(); });
    }
}

bool ConfigurationFile::finish()
{
    if (!waitForWrites()) {
        return false;
    }
    reportFailures();
    return true;
}

bool ConfigurationFile::waitForWrites()
{
    std::unique_lock held(m_writer->lock);
    if (m_writer->idle.wait_for(held, m_hung ? 0s : finishLimit, [this] { return !m_writer->writing; })) {
        m_hung = false;
        return true;
    }
    if (!m_hung) {
        m_hung = true;
        qCWarning(lcStore)
            << "The disk did not take the settings in time; the file keeps the last ones written";
    }
    return false;
}

void ConfigurationFile::reportFailures()
{
    QStringList failures;
    {
        const std::lock_guard held(m_writer->lock);
        failures.swap(m_writer->failures);
    }
    for (const QString &failure : std::as_const(failures)) {
        Q_EMIT saveFailed(failure);
    }
}

void ConfigurationFile::schedule(bool layoutChanged)
{
    m_pending.reset();
    std::chrono::milliseconds delay = layoutSaveDelay;
    if (!layoutChanged) {
        // Time that is never set, nor a frozen date: pacing is about real writes, and a clock set
        // back an hour must not hold the next one for an hour.
        const auto sinceLastSave
            = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.monotonic() - m_lastSave);
        delay = std::max<std::chrono::milliseconds>(
            std::chrono::duration_cast<std::chrono::milliseconds>(minimumContentSaveInterval) - sinceLastSave,
            shortestSaveDelay);
    }
    const QPointer<ConfigurationFile> guard(this);
    m_pending = m_clock.schedule(delay, [guard] {
        if (guard) {
            Q_EMIT guard->saveDue();
        }
    });
}

void ConfigurationFile::cancel()
{
    m_pending.reset();
}
