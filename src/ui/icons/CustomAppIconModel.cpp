#include "ui/icons/CustomAppIconModel.h"

#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "services/icons/AppIconService.h"
#include "services/icons/AssetStore.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/sections/PanelWork.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>

namespace {

constexpr int previewPixels = 256;

// `bytes` shaped as the editor shows them, or a null image.
QImage previewOf(const QByteArray &bytes)
{
    try {
        QImage image = QImage::fromData(AppIconService::shape(bytes, previewPixels), "PNG");
        image.setDevicePixelRatio(2.0);
        return image;
    } catch (const DomainError &) {
        return {};
    }
}

struct RemovalOutcome
{
    QByteArray subject;
    QString failure;
};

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
            qApp,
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
    const QString name = QFileInfo(path).fileName();
    // Through the bounded reader: a FIFO would hang the window, a device or a film fill memory.
    BoundedFile::Result file = BoundedFile::read(path, m_store.assets().itemLimit());
    if (file.refusal == BoundedFile::Refusal::missing) {
        fail(u'“' + name + QStringLiteral("” is no longer there. Choose it again."));
        return;
    }
    if (file.refusal == BoundedFile::Refusal::notAFile) {
        fail(QStringLiteral("That file couldn't be read as an image."));
        return;
    }
    if (file.refusal == BoundedFile::Refusal::tooLarge) {
        fail(m_store.assets().tooLarge(name, file.size));
        return;
    }
    if (!file) {
        fail(u'“' + name + QStringLiteral("” couldn't be opened. Check that you may read it."));
        return;
    }
    const QByteArray bytes = std::move(file.bytes);
    try {
        AssetStore::imageType(bytes);
    } catch (const DomainError &error) {
        fail(error.message());
        return;
    }
    m_original = bytes;
    m_chosen = bytes;
    m_filename = name;
    m_preview = previewOf(bytes);
    m_message.reset();
    m_failed = false;
    Q_EMIT changed();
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
        removalFinished(started, outcome.subject, outcome.failure);
    });
    watcher->setFuture(PanelWork::run([removal = m_removal, started] {
        try {
            return RemovalOutcome { removal(started), {} };
        } catch (const DomainError &error) {
            return RemovalOutcome { {}, error.message() };
        } catch (const std::exception &error) {
            qCWarning(lcShell) << "Background removal failed:" << error.what();
            return RemovalOutcome { {},
                                    QStringLiteral("The subject of that picture couldn't be worked out.") };
        }
    }));
}

void CustomAppIconModel::removalFinished(const QByteArray &started, const QByteArray &subject,
                                         const QString &failure)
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
        m_preview = previewOf(subject);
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
    m_preview = previewOf(*m_original);
    m_message.reset();
    m_failed = false;
    Q_EMIT changed();
}

void CustomAppIconModel::apply()
{
    if (!m_chosen) {
        return;
    }
    try {
        m_store.setCustomIcon(*m_chosen, m_filename, m_identity);
    } catch (const DomainError &error) {
        fail(error.message());
        return;
    }
    m_message = m_appName + QStringLiteral(" is using your picture.");
    m_failed = false;
    Q_EMIT changed();
}

void CustomAppIconModel::reset()
{
    m_store.resetCustomIcon(m_identity);
    m_original.reset();
    m_chosen.reset();
    m_preview = QImage();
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
