#include "ui/icons/CustomAppIconModel.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "services/icons/AppIconService.h"
#include "services/icons/AssetStore.h"
#include "services/icons/CustomAppIconCache.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/sections/PanelWork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>

namespace {

constexpr int previewPixels = 256;

// The picture shaped as the editor shows it, or a null image.
QImage previewOf(const QImage &picture)
{
    try {
        QImage image = QImage::fromData(AppIconService::shape(picture, previewPixels), "PNG");
        image.setDevicePixelRatio(2.0);
        return image;
    } catch (const DomainError &) {
        return {};
    }
}

struct RemovalOutcome
{
    QByteArray subject;
    QImage preview;
    QString failure;
};

// A picked or dropped file as the editor takes it: read within the picture store's limit,
// decoded once at the size the preview needs (which proves that it decodes) and shaped.
struct LoadedPicture
{
    QByteArray bytes;
    QImage preview;
    // The sentence that refuses the file; empty when it was taken.
    QString failure;
    // The size of a file over the limit, whose sentence the store words.
    std::optional<qint64> tooLarge;
};

LoadedPicture loadPicture(const QString &path, const QString &name, qint64 limit)
{
    LoadedPicture loaded;
    // Through the bounded reader: a FIFO would hang the reading, a device or a film fill memory.
    BoundedFile::Result file = BoundedFile::read(path, limit);
    if (file.refusal == BoundedFile::Refusal::missing) {
        loaded.failure = DisplayText::quoted(name) + QStringLiteral(" is no longer there. Choose it again.");
    } else if (file.refusal == BoundedFile::Refusal::notAFile) {
        loaded.failure = QStringLiteral("That file couldn't be read as an image.");
    } else if (file.refusal == BoundedFile::Refusal::tooLarge) {
        loaded.tooLarge = file.size;
    } else if (!file) {
        loaded.failure
            = DisplayText::quoted(name) + QStringLiteral(" couldn't be opened. Check that you may read it.");
    }
    if (!loaded.failure.isEmpty() || loaded.tooLarge) {
        return loaded;
    }
    try {
        AssetStore::imageType(file.bytes, AssetStore::Check::header);
        loaded.preview = previewOf(AppIconService::decode(file.bytes, previewPixels));
    } catch (const DomainError &error) {
        loaded.failure = error.message();
        return loaded;
    }
    loaded.bytes = std::move(file.bytes);
    return loaded;
}

// Whether a picture can become an icon, as the store would find, with the picture decoded on
// the way for the dock to shape its icons from.
struct Proof
{
    QString pictureId;
    QImage picture;
    // The sentence that says why it cannot; empty when it can.
    QString failure;
};

Proof proofOf(const QByteArray &bytes)
{
    Proof proof;
    try {
        AssetStore::imageType(bytes, AssetStore::Check::header);
        proof.picture = AppIconService::decode(bytes, AppearanceAssets::provingSide);
        AppIconService::shape(proof.picture, AppearanceAssets::provingSide);
    } catch (const DomainError &error) {
        proof.failure = error.message();
        return proof;
    }
    proof.pictureId = AssetStore::identifier(bytes);
    return proof;
}

} // namespace

CustomAppIconModel::CustomAppIconModel(AppStore &store, FilePicker &files, QString identity, QString appName,
                                       QIcon currentIcon, Removal removal, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_files(files)
    , m_identity(std::move(identity))
    , m_appName(std::move(appName))
    , m_currentIcon(std::move(currentIcon))
    , m_removal(removal ? std::move(removal) : Removal([](const QByteArray &bytes) {
        return AppIconService::removingBackground(bytes);
    }))
{
    connect(&m_store, &AppStore::configChanged, this, &CustomAppIconModel::changed);
}

CustomAppIconModel::~CustomAppIconModel() = default;

bool CustomAppIconModel::hasCustomIcon() const
{
    return m_store.config().desktopOptions().customAppIcons.contains(m_identity);
}

Theme::Surface CustomAppIconModel::surface() const
{
    return Theme::surface(m_store.config().style);
}

bool CustomAppIconModel::backgroundWasRemoved() const
{
    return m_original && (!m_chosen || *m_chosen != *m_original);
}

void CustomAppIconModel::choose()
{
    FilePicker::Request request;
    request.mimeTypes
        = { QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/heic") };
    request.prompt = QStringLiteral("Choose");
    request.message = QStringLiteral("Pick a picture for ") + m_appName + u'.';
    const QPointer<CustomAppIconModel> model(this);
    m_files.pick(request, [model](const QStringList &paths) {
        if (paths.isEmpty()) {
            return;
        }
        const QString path = paths.first();
        // The panel may answer from elsewhere; the picture is loaded on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, path] {
                if (model) {
                    model->load(path);
                }
            },
            Qt::QueuedConnection);
    });
}

void CustomAppIconModel::load(const QString &path)
{
    // Read, decoded and shaped off the main thread: a small file may hold a huge picture. The
    // latest pick or drop wins over one still being read.
    const quint64 generation = ++m_loads;
    const QString name = QFileInfo(path).fileName();
    auto *watcher = new QFutureWatcher<LoadedPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, name] {
        const LoadedPicture loaded = watcher->result();
        watcher->deleteLater();
        if (generation != m_loads) {
            return;
        }
        if (loaded.tooLarge) {
            fail(m_store.assets().tooLarge(name, *loaded.tooLarge));
            return;
        }
        if (!loaded.failure.isEmpty()) {
            fail(loaded.failure);
            return;
        }
        m_original = loaded.bytes;
        m_chosen = loaded.bytes;
        m_filename = name;
        m_preview = loaded.preview;
        m_originalPreview = loaded.preview;
        m_message.reset();
        m_failed = false;
        Q_EMIT changed();
    });
    watcher->setFuture(PanelWork::run(
        [path, name, limit = m_store.assets().itemLimit()] { return loadPicture(path, name, limit); }));
}

void CustomAppIconModel::removeBackground()
{
    if (!m_original || m_working) {
        return;
    }
    m_working = true;
    m_message.reset();
    Q_EMIT changed();
    const QByteArray started = *m_original;
    auto *watcher = new QFutureWatcher<RemovalOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, started] {
        const RemovalOutcome outcome = watcher->result();
        watcher->deleteLater();
        removalFinished(started, outcome.subject, outcome.preview, outcome.failure);
    });
    watcher->setFuture(PanelWork::run([removal = m_removal, started] {
        try {
            RemovalOutcome outcome { removal(started), {}, {} };
            try {
                outcome.preview = previewOf(AppIconService::decode(outcome.subject, previewPixels));
            } catch (const DomainError &) {
                // Kept without a preview, as a picture that cannot be shaped is.
            }
            return outcome;
        } catch (const DomainError &error) {
            return RemovalOutcome { {}, {}, error.message() };
        } catch (const std::exception &error) {
            qCWarning(lcShell) << "Background removal failed:" << error.what();
            return RemovalOutcome { {},
                                    {},
                                    QStringLiteral("The subject of that picture couldn't be worked out.") };
        }
    }));
}

void CustomAppIconModel::removalFinished(const QByteArray &started, const QByteArray &subject,
                                         const QImage &preview, const QString &failure)
{
    m_working = false;
    // A picture picked or dropped meanwhile wins: the late result belongs to the one before.
    if (!m_original || *m_original != started) {
        Q_EMIT changed();
        return;
    }
    if (!failure.isEmpty()) {
        m_message = failure;
        m_failed = true;
    } else {
        m_chosen = subject;
        m_preview = preview;
        m_message = QStringLiteral("Background removed.");
        m_failed = false;
    }
    Q_EMIT changed();
}

void CustomAppIconModel::keepBackground()
{
    if (!m_original) {
        return;
    }
    m_chosen = m_original;
    m_preview = m_originalPreview;
    m_message.reset();
    m_failed = false;
    Q_EMIT changed();
}

void CustomAppIconModel::apply()
{
    if (!m_chosen || m_working || m_applying) {
        return;
    }
    // Proved off the main thread that it can become an icon (a large picture takes a second to
    // decode); the store then checks only its header.
    m_applying = true;
    Q_EMIT changed();
    const QByteArray chosen = *m_chosen;
    const QString filename = m_filename;
    auto *watcher = new QFutureWatcher<Proof>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, chosen, filename] {
        const Proof proof = watcher->result();
        watcher->deleteLater();
        m_applying = false;
        if (!proof.failure.isEmpty()) {
            fail(proof.failure);
            return;
        }
        // The dock's first drawing of the icon shapes it from what was decoded here.
        CustomAppIconCache::shared().keep(proof.pictureId, proof.picture, AppearanceAssets::provingSide);
        try {
            m_store.setCustomIcon(chosen, filename, m_identity, true);
        } catch (const DomainError &error) {
            fail(error.message());
            return;
        }
        m_message = m_appName + QStringLiteral(" is using your picture.");
        m_failed = false;
        Q_EMIT changed();
    });
    watcher->setFuture(PanelWork::run([chosen] { return proofOf(chosen); }));
}

void CustomAppIconModel::reset()
{
    m_store.resetCustomIcon(m_identity);
    m_original.reset();
    m_chosen.reset();
    m_preview = QImage();
    m_originalPreview = QImage();
    m_filename.clear();
    m_message = m_appName + QStringLiteral(" is back to its own icon.");
    m_failed = false;
    Q_EMIT changed();
}

void CustomAppIconModel::fail(const QString &sentence)
{
    m_message = sentence;
    m_failed = true;
    Q_EMIT changed();
}
