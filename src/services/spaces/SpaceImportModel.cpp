/*
 * Runs each read on the model's own pool and brings its outcome back to the model's thread through
 * a future watcher. A read takes a new generation number and a new cancellation; when it finishes,
 * its outcome reaches publish() only if that number is still current. publish() sets either a
 * preview or a failure message, and apply() works on the preview it left.
 */
#include "services/spaces/SpaceImportModel.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "platform/files/DesktopEntry.h"
#include "services/connection/Cancellation.h"
#include "services/spaces/SpaceApplication.h"
#include "services/spaces/SpaceFileReader.h"
#include "services/spaces/SpaceImport.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace {

// None for a read that was given up.
std::optional<SpaceImportModel::Outcome> check(const QString &path, const QStringList &applicationFolders,
                                               const std::shared_ptr<Cancellation> &cancellation)
{
    // Runs on a pool thread, so expected failures become values here: a DomainError turns into the
    // sentence to show, and a cancelled read into none, which the watcher's handler ignores.
    try {
        const QByteArray bytes = SpaceFileReader::read(path);
        // Stops a read given up during the file access before any decoding starts.
        cancellation->check();
        return SpaceImport::read(bytes, applicationFolders, cancellation.get());
    } catch (const DomainError &failure) {
        return failure.message();
    } catch (const TaskCancelled &) {
        return std::nullopt;
    }
}

} // namespace

SpaceImportModel::SpaceImportModel(FilePicker &files, Apply apply, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_apply(std::move(apply))
{
    // Two: a new read starts at once while the one it replaced finishes its current picture.
    m_reads.setMaxThreadCount(2);
}

SpaceImportModel::~SpaceImportModel()
{
    // Cancelling comes first, so the wait below does not last for a whole read.
    giveUpRead();
    m_reads.waitForDone();
}

void SpaceImportModel::giveUpRead()
{
    if (m_running) {
        // Dropping the model's pointer is safe for the running task, which holds a shared copy of
        // its own.
        m_running->cancel();
        m_running.reset();
    }
}

void SpaceImportModel::read(const QString &path)
{
    m_applied = false;
    m_preview.reset();
    m_message.reset();
    m_failed = false;
    m_reading = true;
    giveUpRead();
    m_running = std::make_shared<Cancellation>();
    // If one read takes 1 and a second takes 2 before it ends, the first finds 1 against 2 and its
    // outcome is dropped, even if it had completed before the cancellation reached it.
    const quint64 generation = ++m_generation;
    auto *watcher = new QFutureWatcher<std::optional<Outcome>>(this);
    // Connected before the future is set, so a read that finishes at once is still noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation) {
            if (std::optional<Outcome> outcome = watcher->result()) {
                publish(std::move(*outcome));
            }
        }
    });
    // The folders are read here: the environment belongs to the main thread.
    watcher->setFuture(
        QtConcurrent::run(&m_reads, check, path, DesktopEntry::applicationFolders(), m_running));
    Q_EMIT changed();
}

void SpaceImportModel::publish(Outcome outcome)
{
    giveUpRead();
    // Makes any read still running out of date, so it cannot later replace the outcome published
    // here.
    ++m_generation;
    m_reading = false;
    m_applied = false;
    if (SpacePreview *preview = std::get_if<SpacePreview>(&outcome)) {
        m_preview = std::move(*preview);
        m_message.reset();
        m_failed = false;
    } else {
        m_preview.reset();
        m_message = std::get<QString>(outcome);
        m_failed = true;
    }
    Q_EMIT changed();
}

void SpaceImportModel::choose()
{
    FilePicker::Request request;
    // Spaces first; any other file may be chosen too.
    request.nameFilters = { QStringLiteral("Halvorn Space (*.") + Space::extension() + u')',
                            QStringLiteral("All files (*)") };
    request.prompt = QStringLiteral("Open");
    request.message = QStringLiteral("Choose a Space to look at. Nothing is applied until you say so.");
    // The answer may come after the model is gone, hence the guarded pointer. An empty choice
    // leaves what is shown as it was.
    m_files.pick(request, [model = QPointer<SpaceImportModel>(this)](const QStringList &paths) {
        if (model && !paths.isEmpty()) {
            model->read(paths.first());
        }
    });
}

void SpaceImportModel::apply()
{
    if (!m_preview) {
        return;
    }
    try {
        m_apply(*m_preview);
    } catch (const DomainError &failure) {
        // The preview stays, so the same Space can be applied again after a failure.
        m_failed = true;
        m_message = failure.message();
        Q_EMIT changed();
        return;
    }
    m_applied = true;
    m_failed = false;
    m_message = DisplayText::quoted(SpaceApplication::profileName(m_preview->space.name))
        + QStringLiteral(" is now a profile, and it is the active one.");
    Q_EMIT changed();
}
