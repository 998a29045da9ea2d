#include "services/icons/DockBackgroundCache.h"

#include "services/ServicesLog.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundService.h"
#include "services/icons/PictureDecoder.h"

#include <QtConcurrent/QtConcurrentRun>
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
    if (m_failed.contains(wanted)) {
        return std::nullopt;
    }
    if (const std::optional<QImage> standIn = nearest(pictureId, blur)) {
        m_wanted = Wanted { pictureId, blur, {} };
        if (!m_sources.contains(pictureId)) {
            try {
                m_wanted->bytes = assets.data(pictureId);
            } catch (const std::exception &failure) {
                qCWarning(lcIcons) << "The dock background could not be drawn:" << failure.what();
                m_failed.insert(wanted);
                m_wanted.reset();
                return std::nullopt;
            }
        }
        if (!m_rendering) {
            startRender();
        }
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
        m_failed.insert(wanted);
        return std::nullopt;
    }
    m_images.insert(wanted, new QImage(rendered));
    m_blurs.insert(wanted, std::pair(pictureId, blur));
    return rendered;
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
    m_watcher.setFuture(QtConcurrent::run([job = std::move(job), bytes = std::move(wanted.bytes)]() mutable {
        try {
            if (job.source.isNull()) {
                job.source = PictureDecoder::decode(bytes, DockBackgroundService::longestSide);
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
    if (m_renderGeneration == m_generation) {
        const QString doneKey = key(done.pictureId, done.blur);
        if (done.failure.isEmpty()) {
            if (!m_sources.contains(done.pictureId)) {
                m_sources.insert(done.pictureId, new QImage(done.source));
            }
            m_images.insert(doneKey, new QImage(done.result));
            m_blurs.insert(doneKey, std::pair(done.pictureId, done.blur));
        } else {
            qCWarning(lcIcons) << "The dock background could not be drawn:" << done.failure;
            m_failed.insert(doneKey);
        }
    }
    // Keys the cache has let go of leave the blur list too.
    for (auto entry = m_blurs.begin(); entry != m_blurs.end();) {
        entry = m_images.contains(entry.key()) ? std::next(entry) : m_blurs.erase(entry);
    }
    if (m_wanted) {
        const QString next = key(m_wanted->pictureId, m_wanted->blur);
        if (m_images.contains(next) || m_failed.contains(next)) {
            m_wanted.reset();
        } else {
            startRender();
        }
    }
    Q_EMIT rendered();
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
    m_failed.remove(unblurred);
}

void DockBackgroundCache::removeAll()
{
    m_images.clear();
    m_blurs.clear();
    m_failed.clear();
    m_sources.clear();
    m_wanted.reset();
    ++m_generation;
}
