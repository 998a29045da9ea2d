/*
 * Finds icons for files and running applications and keeps them in one bounded cache, where file
 * paths, process keys and the key of the generic application icon stand side by side. A look-up
 * reads the clock once, asks fresh() for an entry and, on a miss, loads or builds the icon and
 * hands it to store(). Loading goes from the desktop entry or MIME type to the icon theme, and
 * ends in a shape drawn here, so a theme without a match still yields a picture.
 */
#include "services/icons/NativeIconCache.h"

#include "model/common/LocaleFreeNumber.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/RunningApp.h"
#include "platform/files/DesktopEntry.h"
#include "services/icons/IconTheme.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Names are tried in order, so callers put the most specific first; the result is null when the
// theme has none of them.
QIcon themeIcon(const QStringList &names)
{
    for (const QString &name : names) {
        if (QIcon icon = IconTheme::icon(name); !icon.isNull()) {
            return icon;
        }
    }
    return {};
}

enum class Fallback
{
    application,
    folder,
    document
};

// Drawn when the icon theme has nothing for the item, so that every path still shows a shape
// that says what it is.
QIcon fallbackIcon(Fallback kind)
{
    constexpr int side = 64;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show around the shape.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x5f, 0x6b, 0x7a), 2));
    switch (kind) {
    case Fallback::application:
        painter.setBrush(QColor(0x8a, 0x97, 0xa8));
        painter.drawRoundedRect(QRectF(8, 8, 48, 48), 12, 12);
        break;
    case Fallback::folder: {
        painter.setBrush(QColor(0x6f, 0xa8, 0xdc));
        QPainterPath tab;
        tab.addRoundedRect(QRectF(6, 12, 22, 12), 3, 3);
        painter.drawPath(tab);
        // Painted after the tab, whose lower half it hides: the tab spans y 12 to 24 and the body
        // starts at 18.
        painter.drawRoundedRect(QRectF(6, 18, 52, 36), 4, 4);
        break;
    }
    case Fallback::document: {
        painter.setBrush(QColor(0xf4, 0xf5, 0xf7));
        QPainterPath sheet;
        sheet.moveTo(14, 6);
        sheet.lineTo(40, 6);
        sheet.lineTo(50, 16);
        sheet.lineTo(50, 58);
        sheet.lineTo(14, 58);
        sheet.closeSubpath();
        painter.drawPath(sheet);
        break;
    }
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// The icon of an application that brings none of its own.
QIcon genericApplicationIcon()
{
    if (QIcon icon = themeIcon({ u"application-x-executable"_s }); !icon.isNull()) {
        return icon;
    }
    return fallbackIcon(Fallback::application);
}

} // namespace

// Entries are inserted at QCache's default cost of 1, so the capacity counts icons, and the least
// recently used go first.
NativeIconCache::NativeIconCache(ClockFunction clock, Loader loader)
    : m_cache(capacity)
    , m_clock(std::move(clock))
    , m_loader(std::move(loader))
{
}

NativeIconCache &NativeIconCache::shared()
{
    static NativeIconCache cache;
    // Pixmaps must not outlive the application object, which goes before static objects do.
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] { cache.m_cache.clear(); });
        return true;
    }();
    Q_UNUSED(emptiedAtExit);
    return cache;
}

QIcon NativeIconCache::iconForFile(const QString &path)
{
    // Read before loading, so the lifetime includes the load: one begun at 100 and taking 2
    // seconds still expires at 160.
    const double now = m_clock();
    if (const Entry *entry = fresh(path, now)) {
        // The icon is copied out because the cache owns the entry and a later insert may delete
        // it.
        return entry->icon;
    }
    ProbeCounters::bump(Probe::iconLoad);
    QIcon icon = m_loader(path);
    store(path, icon, now);
    return icon;
}

QIcon NativeIconCache::icon(const RunningApp &app)
{
    if (!app.bundlePath.isEmpty()) {
        return iconForFile(app.bundlePath);
    }
    const QString key = processKey(app);
    const double now = m_clock();
    if (const Entry *entry = fresh(key, now)) {
        return entry->icon;
    }
    QIcon icon = app.icon.isNull() ? sharedGenericIcon(now) : QIcon(QPixmap::fromImage(app.icon));
    store(key, icon, now);
    return icon;
}

QIcon NativeIconCache::sharedGenericIcon(double now)
{
    // One icon for every app that has none, so that its picture is decoded once at each size
    // rather than once for each such app whenever the apps are drawn after their entries expired.
    const QString key = u"generic:application"_s;
    if (const Entry *entry = fresh(key, now)) {
        return entry->icon;
    }
    QIcon icon = genericApplicationIcon();
    store(key, icon, now);
    return icon;
}

QString NativeIconCache::processKey(const RunningApp &app)
{
    // Dividing as a double keeps the milliseconds: 1500250 becomes 1500.25, so a process id reused
    // within the same second still gets its own key.
    const double seconds = app.launchDate ? double(app.launchDate->toMSecsSinceEpoch()) / 1000.0 : 0.0;
    return u"process:"_s + QString::number(app.pid) + u':' + formatLocaleFreeNumber(seconds);
}

double NativeIconCache::monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QIcon NativeIconCache::loadFileIcon(const QString &path)
{
    if (path.endsWith(u".desktop"_s)) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::read(path)) {
            const QString name = entry->iconName();
            if (QFileInfo(name).isAbsolute()) {
                if (QIcon icon = IconTheme::pictureIcon(name); !icon.isNull()) {
                    return icon;
                }
            } else if (QIcon icon = themeIcon({ name }); !icon.isNull()) {
                return icon;
            }
            // Once the entry has been read, a missing icon ends here and not at the MIME look-up,
            // which would show the launcher as a document.
            return genericApplicationIcon();
        }
    }
    const QFileInfo info(path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // For text/plain this tries text-plain, then text-x-generic.
    if (QIcon icon = themeIcon({ type.iconName(), type.genericIconName() }); !icon.isNull()) {
        return icon;
    }
    return fallbackIcon(info.isDir() ? Fallback::folder : Fallback::document);
}

const NativeIconCache::Entry *NativeIconCache::fresh(const QString &key, double now) const
{
    // Looking an entry up also marks it as recently used. An expired one stays in the cache until
    // it is replaced or evicted.
    const Entry *entry = m_cache.object(key);
    return entry && entry->expires > now ? entry : nullptr;
}

void NativeIconCache::store(const QString &key, const QIcon &icon, double now)
{
    // The cache owns its entries (and replaces a stale one under the same key).
    m_cache.insert(key, new Entry { icon, now + lifetime });
}
