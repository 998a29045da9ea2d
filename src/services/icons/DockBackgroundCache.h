#pragma once

#include <QCache>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class AssetStore;

// The dock backgrounds as drawn, rendered once per picture and blur. The store empties it
// whenever the background picture changes. Main thread only.
//
// A blur is costly for a large picture, and a slider asks for a new one at every step of a
// drag: once the picture has been drawn at some blur, another blur is rendered on a pooled
// thread while the nearest one already drawn stands in, and rendered() asks for a redraw when it
// is ready. Only the latest blur asked for waits; the ones a drag passed by are never rendered.
class DockBackgroundCache : public QObject
{
    Q_OBJECT

public:
    // A rendered background is up to 1024 × 1024 pixels: four are kept at the most.
    static constexpr int imageLimit = 4;

    DockBackgroundCache();
    ~DockBackgroundCache() override;

    // The one cache the program uses, made on first use.
    static DockBackgroundCache &shared();

    // The background of a stored picture at a blur: rendered on first request, or, while that
    // render runs on a pooled thread, the picture at the nearest blur already rendered. None when
    // the picture is no longer stored or cannot be rendered. A failure is not remembered: the next
    // request reads and renders the picture again, on a pooled thread, so one mended on disk
    // shows; a failed render asks for no redraw of its own.
    std::optional<QImage> image(const QString &pictureId, double blur, AssetStore &assets);

    // Keeps a picture decoded elsewhere, as image() decodes it (DockBackgroundService::image at
    // no blur), as the picture's drawing at no blur and the source of its other blurs: the first
    // drawing of a newly chosen picture then decodes nothing on the main thread.
    void keep(const QString &pictureId, const QImage &picture);
    void removeAll();
    int count() const { return m_images.count(); }
    // Pictures whose last render failed.
    int failures() const { return int(m_failing.size()); }
    // Whether a render runs on a pooled thread.
    bool isRendering() const { return m_rendering; }

Q_SIGNALS:
    // A background rendered on a pooled thread is ready: what image() gives changed.
    void rendered();

private:
    struct Render
    {
        QString pictureId;
        double blur = 0;
        // The decoded picture, unblurred; null when the bytes had to be decoded.
        QImage source;
        QImage result;
        QString failure;
    };

    static QString key(const QString &pictureId, double blur);
    std::optional<QImage> nearest(const QString &pictureId, double blur) const;
    // Renders the picture at the blur on a pooled thread, after the render under way.
    void want(const QString &pictureId, double blur, AssetStore &assets);
    void startRender();
    void finishRender();

    // Keyed by key().
    QCache<QString, QImage> m_images;
    // The blur of each key in m_images, so the nearest can be found.
    QHash<QString, std::pair<QString, double>> m_blurs;
    // Pictures whose last render failed: the next request renders them on a pooled thread.
    QSet<QString> m_failing;
    // The decoded pictures, unblurred, by picture id: a new blur starts from here.
    QCache<QString, QImage> m_sources;
    // The latest blur asked for while a render ran, started when that render ends; with where
    // the picture lies, and how large it may be, when its decoded picture was not at hand.
    struct Wanted
    {
        QString pictureId;
        double blur = 0;
        QString path;
        qint64 limit = 0;
    };
    std::optional<Wanted> m_wanted;
    QFutureWatcher<Render> m_watcher;
    // Until its result is taken, which comes after the future itself finished.
    bool m_rendering = false;
    // Counts removeAll() calls: a render started before the latest one is dropped.
    quint64 m_generation = 0;
    quint64 m_renderGeneration = 0;
};
