/*
 * Keeps the state the folder icons window shows and turns its actions into icon changes. A folder
 * is validated and its identity read before it becomes the target; applying or resetting then
 * copies what it needs into a coroutine, which raises the busy flag, awaits the write and updates
 * the store. The list shown here is a copy, taken again from the store once the first reading ends
 * and after a successful change to it. Because a coroutine can outlast the model, it checks a
 * guarded pointer after waiting, before it touches a member.
 */
#include "services/icons/FolderIconModel.h"

#include "model/common/BackgroundPool.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "services/ServicesLog.h"
#include "services/icons/CustomizedFolderStore.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconService.h"
#include "services/icons/FolderIdentities.h"
#include "services/icons/FolderSilhouette.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Only the last part of the path is shown: "/srv/Photos" gives Photos. A path ending in a slash
// would give an empty name.
QString quotedName(const QString &path)
{
    return DisplayText::quoted(QFileInfo(path).fileName());
}

QString sentence(const std::exception &failure)
{
    // A DomainError already carries a sentence meant for the user. Any other exception has only
    // technical text, which goes to the log while the user gets a general sentence.
    if (const auto *domain = dynamic_cast<const DomainError *>(&failure)) {
        return domain->message();
    }
    qCWarning(lcIcons) << "A folder's icon could not be changed:" << failure.what();
    return u"The folder's icon couldn't be changed. Try again."_s;
}

} // namespace

FolderIconModel::FolderIconModel(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_artwork(parts.artwork)
    , m_setter(parts.setter)
    , m_files(parts.files)
    , m_root(parts.storeRoot)
    , m_store(new CustomizedFolderStore(parts.storeRoot, parts.volumeFolder, this))
{
    // The grid shapes folder artwork off the main thread, into the theme's folder found here.
    FolderSilhouette::lookUp();
    try {
        // A library that cannot be loaded ends the setup: entries() then returns an empty list and
        // the customized folders are not read. The line is set directly rather than through
        // publish(), since nobody can be connected to changed() during construction.
        m_catalog = FolderIconCatalog::load(parts.library);
    } catch (const DomainError &failure) {
        m_message = failure.message();
        m_failed = true;
        return;
    }
    // The list is read off the main thread, so the window opens at once whatever lies at its
    // place; an action meanwhile waits for the store, which has read it by then. Not in Qt's
    // shared pool: the raster engine splits a large fill over that pool and waits for the parts,
    // so the window's first paint would wait behind a long list.
    connect(&m_loading, &QFutureWatcherBase::finished, this, [this] {
        const std::optional<QString> failure = m_loading.result();
        if (failure) {
            publish(*failure, true);
            return;
        }
        // An action that finished earlier may have filled the list already; taking it from the
        // store again keeps what that action recorded.
        m_customized = m_store->entries();
        Q_EMIT changed();
    });
    // The future is set after the connection is made, so its finish cannot be missed. Failures
    // travel back as a value, with nullopt for success, so that the handler has a plain sentence
    // to publish and no exception to catch.
    m_loading.setFuture(BackgroundPool::run([store = m_store]() -> std::optional<QString> {
        try {
            store->load();
        } catch (const DomainError &failure) {
            return failure.message();
        } catch (const std::exception &failure) {
            qCWarning(lcIcons) << "The list of customized folders could not be read:" << failure.what();
            return u"The list of customized folders couldn't be read."_s;
        }
        return std::nullopt;
    }));
}

FolderIconModel::~FolderIconModel()
{
    // The reading uses the store, which goes with the model.
    m_loading.waitForFinished();
}

void FolderIconModel::setCategory(const std::optional<QString> &category)
{
    // An unchanged value emits nothing, so a control that writes its value back on changed() does
    // not start an endless loop. The query and the selection follow the same rule.
    if (category != m_category) {
        m_category = category;
        Q_EMIT changed();
    }
}

void FolderIconModel::setQuery(const QString &query)
{
    if (query != m_query) {
        m_query = query;
        Q_EMIT changed();
    }
}

void FolderIconModel::setSelected(const std::optional<FolderIconEntry> &entry)
{
    if (entry != m_selected) {
        m_selected = entry;
        Q_EMIT changed();
    }
}

QList<FolderIconEntry> FolderIconModel::entries() const
{
    return m_catalog ? m_catalog->matching(m_query, m_category) : QList<FolderIconEntry>();
}

QString FolderIconModel::iconsFolder() const
{
    return QDir(m_root).filePath(QLatin1String(FolderIconService::folderName));
}

void FolderIconModel::choose(const QUrl &url)
{
    if (m_busy) {
        // Dropped or picked while an icon is being set: taken up when that is done.
        m_waitingChoice = url;
        return;
    }
    makeTarget(url, true);
}

void FolderIconModel::makeTarget(const QUrl &url, bool clearLine)
{
    try {
        // Write permission is not asked for yet; FolderIconService::write() checks it when the
        // icon is set. Both calls that can throw come before the assignments, so a refused folder
        // leaves the previous target paired with its own identity.
        const QString folder = FolderIconService::validate(url, false);
        const FolderIdentity identity = FolderIdentities::read(folder);
        m_identity = identity;
        m_target = folder;
        // False for a folder that waited: if "Photos" was just changed while "Music" waited, Music
        // becomes the target and the line still reports on Photos.
        if (clearLine) {
            m_message.reset();
            m_failed = false;
        }
        Q_EMIT changed();
    } catch (const DomainError &failure) {
        publish(failure.message(), true);
    }
}

void FolderIconModel::takeWaitingChoice()
{
    // The line keeps saying how the work went; a folder refused says so instead.
    if (const std::optional<QUrl> waiting = std::exchange(m_waitingChoice, std::nullopt)) {
        makeTarget(*waiting, false);
    }
}

void FolderIconModel::chooseFromFileManager()
{
    FilePicker::Request request;
    request.directories = true;
    request.prompt = u"Choose"_s;
    request.message = u"Choose a folder to give a new icon."_s;
    // The picker may answer after the model is gone, hence the guarded pointer. A cancelled pick
    // gives an empty list. The answer goes through choose(), because an action may have started
    // while the picker was open.
    m_files.pick(request, [self = QPointer(this)](const QStringList &paths) {
        if (self && !paths.isEmpty()) {
            self->choose(QUrl::fromLocalFile(paths.first()));
        }
    });
}

void FolderIconModel::apply()
{
    // Target, identity and icon are passed by value, so a selection changed during the wait does
    // not alter the work under way.
    if (!m_target || !m_selected || m_busy) {
        return;
    }
    // Runs on by itself; it ends before the model goes or finds it gone.
    applying(*m_target, m_identity, *m_selected);
}

void FolderIconModel::reset(const CustomizedFolder &record)
{
    if (!m_busy) {
        resetting(record);
    }
}

void FolderIconModel::resetTarget()
{
    // The identity goes along, so a different folder now lying at the same path is refused instead
    // of reset.
    if (m_target && !m_busy) {
        resettingTarget(*m_target, m_identity);
    }
}

QCoro::Task<std::optional<QString>> FolderIconModel::customIcon(QString folder)
{
    return m_setter.customIcon(std::move(folder));
}

QCoro::Task<> FolderIconModel::applying(QString target, std::optional<FolderIdentity> identity,
                                        FolderIconEntry icon)
{
    const QPointer self(this);
    m_busy = true;
    Q_EMIT changed();
    QString failure;
    try {
        // The picture is on disk before the folder is pointed at it. A failure here is caught
        // below like one from the write, and the folder has not been touched.
        const QString file = FolderIconService::keep(m_artwork.iconForApplying(icon), iconsFolder());
        auto writing = FolderIconService::write(file, target, identity, m_setter);
        co_await std::move(writing);
        if (!self) {
            co_return;
        }
        // The record is made only once the folder has its icon, so a refused write leaves no entry
        // in the list.
        m_store->remember(target, icon.id, icon.name);
    } catch (const std::exception &error) {
        failure = sentence(error);
    }
    // Checked again because the exception may have arrived after the wait, when the model could
    // already be gone.
    if (!self) {
        co_return;
    }
    // After a failure the target and the selection stay, so apply() can be tried again without
    // choosing anew.
    if (failure.isEmpty()) {
        m_customized = m_store->entries();
        m_target.reset();
        m_identity.reset();
        m_selected.reset();
    }
    // Cleared before publish(), so whoever reacts to changed() finds the model idle.
    m_busy = false;
    publish(failure.isEmpty()
                ? quotedName(target) + u" now uses "_s + DisplayText::isolated(icon.name) + u"."_s
                : failure,
            !failure.isEmpty());
    // Comes last: taken up earlier, the waiting folder would be cleared with the old target, and a
    // refusal would be overwritten by the outcome above.
    takeWaitingChoice();
}

QCoro::Task<> FolderIconModel::resetting(CustomizedFolder record)
{
    const QPointer self(this);
    m_busy = true;
    Q_EMIT changed();
    QString failure;
    QString folder;
    try {
        // Looked up from the record rather than taken from its path, as the folder may have moved.
        // If this throws, the folder name stays empty, but then only the failure's sentence is
        // published.
        folder = m_store->resolve(record);
        // No icon means back to the normal one. No identity is passed, so write() skips its
        // comparison and relies on the folder resolved here.
        auto writing = FolderIconService::write(std::nullopt, folder, std::nullopt, m_setter);
        co_await std::move(writing);
        if (!self) {
            co_return;
        }
        m_store->forget(record);
    } catch (const std::exception &error) {
        failure = sentence(error);
    }
    if (!self) {
        co_return;
    }
    if (failure.isEmpty()) {
        m_customized = m_store->entries();
    }
    m_busy = false;
    publish(failure.isEmpty() ? quotedName(folder) + u" is back to its normal icon."_s : failure,
            !failure.isEmpty());
    takeWaitingChoice();
}

QCoro::Task<> FolderIconModel::resettingTarget(QString target, std::optional<FolderIdentity> identity)
{
    const QPointer self(this);
    m_busy = true;
    Q_EMIT changed();
    QString failure;
    try {
        auto writing = FolderIconService::write(std::nullopt, target, identity, m_setter);
        co_await std::move(writing);
        if (!self) {
            co_return;
        }
        // Matched by path alone: a record made at an earlier path stays until reset in the list.
        const QList<CustomizedFolder> records = m_store->entries();
        const auto found
            = std::find_if(records.cbegin(), records.cend(),
                           [&](const CustomizedFolder &record) { return record.path == target; });
        // No record is no failure: the target may never have been changed from here. The search
        // runs over a local copy, so forgetting the record in the store does not disturb the
        // element found.
        if (found != records.cend()) {
            m_store->forget(*found);
            m_customized = m_store->entries();
        }
    } catch (const std::exception &error) {
        failure = sentence(error);
    }
    if (!self) {
        co_return;
    }
    m_busy = false;
    publish(failure.isEmpty() ? quotedName(target) + u" is back to its normal icon."_s : failure,
            !failure.isEmpty());
    takeWaitingChoice();
}

void FolderIconModel::publish(const QString &message, bool failed)
{
    // Line and flag are both set before the signal, so a listener never sees a new sentence with
    // the old failed state.
    m_message = message;
    m_failed = failed;
    Q_EMIT changed();
}
