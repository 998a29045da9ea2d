#include "services/icons/DockBackgroundCache.h"

#include "model/common/BackgroundPool.h"
#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "services/ServicesLog.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundService.h"
#include "services/icons/PictureDecoder.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Two pictures: the one shown and the one replacing it.
constexpr int sourceLimit = 2;

} // namespace

DockBackgroundCache::DockBackgroundCache()
    : m_images(imageLimit)
    , m_sources(sourceLimit)
{
    connect(&m_watcher, &QFutureWatcher<Render>::finished, this, &DockBackgroundCache::finishRender);
}

DockBackgroundCache::~DockBackgroundCache()
{
    // The render holds copies of everything it reads; it may end on its own.
    m_watcher.disconnect(this);
}

DockBackgroundCache &DockBackgroundCache::shared()
{
    static DockBackgroundCache cache;
    return cache;
}

QString DockBackgroundCache::key(const QString &pictureId, double blur)
{
    return pictureId + u'@' + QString::number(blur, 'g', 17);
}

std::optional<QImage> DockBackgroundCache::image(const QString &pictureId, double blur, AssetStore &assets)
{
    if (pictureId.isEmpty()) {
        return std::nullopt;
    }
    const QString wanted = key(pictureId, blur);
    if (const QImage *cached = m_images.object(wanted)) {
        return *cached;
    }
    // Once the picture is drawn at some blur, or once it failed, it is rendered on a pooled
    // thread: a picture that failed is read again then, so one mended on disk shows.
    const std::optional<QImage> standIn = nearest(pictureId, blur);
    if (standIn || m_failing.contains(pictureId)) {
        want(pictureId, blur, assets);
        return standIn;
    }
    // Nothing of this picture drawn yet: rendered here, so the dock never shows without it.
    QImage rendered;
    try {
        QImage *source = m_sources.object(pictureId);
        if (!source) {
            source = new QImage(
                PictureDecoder::decode(assets.data(pictureId), DockBackgroundService::longestSide));
            m_sources.insert(pictureId, source);
            source = m_sources.object(pictureId);
        }
        rendered = DockBackgroundService::blurPicture(*source, blur);
    } catch (const std::exception &failure) {
        qCWarning(lcIcons) << "The dock background could not be drawn:" << failure.what();
        m_failing.insert(pictureId);
        return std::nullopt;
    }
    m_images.insert(wanted, new QImage(rendered));
    m_blurs.insert(wanted, std::pair(pictureId, blur));
    return rendered;
}

void DockBackgroundCache::want(const QString &pictureId, double blur, AssetStore &assets)
{
    Wanted next { pictureId, blur, {}, 0 };
    if (!m_sources.contains(pictureId)) {
        // Where the picture lies, for the render to read it there.
        try {
            const QList<Asset> entries = assets.entries();
            const auto entry
                = std::find_if(entries.cbegin(), entries.cend(),
                               [&pictureId](const Asset &asset) { return asset.id == pictureId; });
            if (entry == entries.cend()) {
                return;
            }
            next.path = assets.filePath(*entry);
            next.limit = assets.itemLimit();
        } catch (const std::exception &failure) {
            qCWarning(lcIcons) << "The dock background could not be drawn:" << failure.what();
            return;
        }
    }
    m_wanted = std::move(next);
    if (!m_rendering) {
        startRender();
    }
}

std::optional<QImage> DockBackgroundCache::nearest(const QString &pictureId, double blur) const
{
    std::optional<QImage> found;
    double distance = 0;
    for (auto entry = m_blurs.cbegin(); entry != m_blurs.cend(); ++entry) {
        const QImage *image = m_images.object(entry.key());
        if (!image || entry->first != pictureId) {
            continue;
        }
        const double away = std::abs(entry->second - blur);
        if (!found || away < distance) {
            found = *image;
            distance = away;
        }
    }
    return found;
}

void DockBackgroundCache::startRender()
{
    Wanted wanted = std::move(*m_wanted);
    m_wanted.reset();
    Render job { wanted.pictureId, wanted.blur, {}, {}, {} };
    if (const QImage *source = m_sources.object(wanted.pictureId)) {
        job.source = *source;
    }
    m_renderGeneration = m_generation;
    m_rendering = true;
    m_watcher.setFuture(BackgroundPool::run([job = std::move(job), wanted = std::move(wanted)]() mutable {
        try {
            if (job.source.isNull()) {
                BoundedFile::Result file = BoundedFile::read(wanted.path, wanted.limit);
                if (!file) {
                    throw DomainError(BoundedFile::reason(file, QStringLiteral("The picture")) + u'.');
                }
                job.source = PictureDecoder::decode(file.bytes, DockBackgroundService::longestSide);
            }
            job.result = DockBackgroundService::blurPicture(job.source, job.blur);
        } catch (const std::exception &failure) {
            job.failure = QString::fromUtf8(failure.what());
        }
        return job;
    }));
}

void DockBackgroundCache::finishRender()
{
    const Render done = m_watcher.result();
    m_rendering = false;
    const QString doneKey = key(done.pictureId, done.blur);
    bool changed = false;
    if (m_renderGeneration == m_generation) {
        if (done.failure.isEmpty()) {
            if (!m_sources.contains(done.pictureId)) {
                m_sources.insert(done.pictureId, new QImage(done.source));
            }
            m_images.insert(doneKey, new QImage(done.result));
            m_blurs.insert(doneKey, std::pair(done.pictureId, done.blur));
            m_failing.remove(done.pictureId);
            changed = true;
        } else {
            // Not remembered as failed for good: the next redraw that asks reads it again. What
            // image() gives is unchanged, so nothing is redrawn for it.
            qCWarning(lcIcons) << "The dock background could not be drawn:" << done.failure;
            m_failing.insert(done.pictureId);
        }
    }
    // Keys the cache has let go of leave the blur list too.
    for (auto entry = m_blurs.begin(); entry != m_blurs.end();) {
        entry = m_images.contains(entry.key()) ? std::next(entry) : m_blurs.erase(entry);
    }
    if (m_wanted) {
        const QString next = key(m_wanted->pictureId, m_wanted->blur);
        // The one just tried is not tried again before a redraw asks for it.
        if (m_images.contains(next) || (!changed && next == doneKey)) {
            m_wanted.reset();
        } else {
            startRender();
        }
    }
    if (changed) {
        Q_EMIT rendered();
    }
}

void DockBackgroundCache::keep(const QString &pictureId, const QImage &picture)
{
    if (pictureId.isEmpty() || picture.isNull()) {
        return;
    }
    const QString unblurred = key(pictureId, 0);
    m_sources.insert(pictureId, new QImage(picture));
    m_images.insert(unblurred, new QImage(picture));
    m_blurs.insert(unblurred, std::pair(pictureId, 0.0));
    m_failing.remove(pictureId);
}

void DockBackgroundCache::removeAll()
{
    m_images.clear();
    m_blurs.clear();
    m_failing.clear();
    m_sources.clear();
    m_wanted.reset();
    ++m_generation;
}
