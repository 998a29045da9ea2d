#include "platform/x11/X11RunningAppsWatcher.h"

#include "platform/files/DesktopEntry.h"
#include "platform/system/ProcStatLine.h"
#include "platform/x11/X11ClientList.h"
#include "platform/x11/X11Connection.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

namespace {

// Window icons larger than this (in 32-bit values, 4 MiB) are not fetched.
constexpr uint32_t maximumIconLength = 1u << 20;
// The icon size the dock draws best from: 28 points at up to twice the density.
constexpr uint32_t preferredIconSize = 64;

std::optional<quint64> readUnsigned(QByteArrayView text)
{
    quint64 value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

QByteArray readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(limit);
}

// Seconds since 1970 at which the machine booted ("btime" in /proc/stat).
std::optional<quint64> bootSeconds(const QString &procRoot)
{
    // The line comes after one line per CPU; 1 MiB covers machines with thousands of them.
    const QByteArray content = readSmallFile(procRoot + u"/stat"_s, 1024 * 1024);
    for (const QByteArray &line : content.split('\n')) {
        if (line.startsWith("btime ")) {
            return readUnsigned(line.sliced(6).trimmed());
        }
    }
    return std::nullopt;
}

// The program a process runs, from the link <procRoot>/<pid>/exe; empty when it cannot be read.
QString executableOf(const QString &procRoot, qint32 pid)
{
    QString target = QFile::symLinkTarget(procRoot + u'/' + QString::number(pid) + u"/exe"_s);
    // A program replaced on disk while it runs keeps the old name with this mark.
    const QString replaced = u" (deleted)"_s;
    if (target.endsWith(replaced)) {
        target.chop(replaced.size());
    }
    return target;
}

std::optional<QDateTime> launchDateFrom(std::optional<quint64> boot, std::optional<quint64> ticks)
{
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!boot || !ticks || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    const auto perSecond = static_cast<quint64>(ticksPerSecond);
    const quint64 seconds = *ticks / perSecond;
    const quint64 milliseconds = (*ticks % perSecond) * 1000 / perSecond;
    // Dates beyond year 5000 come only from damaged files.
    constexpr quint64 latestSeconds = 95'617'584'000;
    if (*boot > latestSeconds || seconds > latestSeconds - *boot) {
        return std::nullopt;
    }
    const auto total = static_cast<qint64>((*boot + seconds) * 1000 + milliseconds);
    return QDateTime::fromMSecsSinceEpoch(total, Qt::UTC);
}

// The icon of a window's _NET_WM_ICON: the smallest that is at least the preferred size, else
// the largest; null when it holds none.
QImage windowIcon(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    const auto length = static_cast<quint64>(std::max(xcb_get_property_value_length(reply), 0) / 4);
    // The property holds width, height and width × height ARGB pixels, one icon after another.
    const uint32_t *best = nullptr;
    quint64 offset = 0;
    while (offset + 2 <= length) {
        const uint32_t width = data[offset];
        const uint32_t height = data[offset + 1];
        if (width == 0 || height == 0 || width > 1024 || height > 1024) {
            break;
        }
        const quint64 pixels = quint64(width) * height;
        if (offset + 2 + pixels > length) {
            break;
        }
        const uint32_t *candidate = data + offset;
        if (!best) {
            best = candidate;
        } else {
            const uint32_t bestSize = std::min(best[0], best[1]);
            const uint32_t size = std::min(width, height);
            const bool bestBigEnough = bestSize >= preferredIconSize;
            const bool bigEnough = size >= preferredIconSize;
            if ((bigEnough && (!bestBigEnough || size < bestSize))
                || (!bigEnough && !bestBigEnough && size > bestSize)) {
                best = candidate;
            }
        }
        offset += 2 + pixels;
    }
    if (!best) {
        return {};
    }
    const int width = static_cast<int>(best[0]);
    const int height = static_cast<int>(best[1]);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
        std::memcpy(image.scanLine(row), best + 2 + qsizetype(row) * width, size_t(width) * 4);
    }
    return image;
}

} // namespace

// The application desktop entries by the two names windows are matched on, rebuilt when an
// entry folder's listing changes.
class X11RunningAppsWatcher::EntryIndex
{
public:
    struct Entry
    {
        QString path;
        QString id;
        QString name;
        QString iconName;
    };

    explicit EntryIndex(QStringList folders)
        : m_folders(std::move(folders))
    {
    }

    const Entry *match(const QString &instance, const QString &className)
    {
        refresh();
        for (const QHash<QString, qsizetype> *names : { &m_byWmClass, &m_byId }) {
            for (const QString &candidate : { className, instance }) {
                if (candidate.isEmpty()) {
                    continue;
                }
                const auto found = names->constFind(candidate.toCaseFolded());
                if (found != names->constEnd()) {
                    return &m_entries.at(*found);
                }
            }
        }
        return nullptr;
    }

private:
    // Adding, removing or renaming an entry changes its folder's modification time.
    static qint64 folderStamp(const QString &folder)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
            return -1;
        }
        return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    }

    bool unchanged() const
    {
        for (auto stamp = m_stamps.cbegin(); stamp != m_stamps.cend(); ++stamp) {
            if (folderStamp(stamp.key()) != stamp.value()) {
                return false;
            }
        }
        return true;
    }

    void refresh()
    {
        if (m_built && unchanged()) {
            return;
        }
        m_built = true;
        m_stamps.clear();
        m_entries.clear();
        m_byId.clear();
        m_byWmClass.clear();

        // An id found in a more important folder shadows the same id further down, also when
        // it is hidden there (that is how a user removes a system entry).
        QSet<QString> seenIds;
        for (const QString &folder : std::as_const(m_folders)) {
            // Each folder is stamped before it is read, so a change made meanwhile is read at
            // the next look.
            const auto stamp = [this](const QString &read) { m_stamps.insert(read, folderStamp(read)); };
            for (const DesktopEntry::Listed &listed : DesktopEntry::list(folder, stamp)) {
                if (seenIds.contains(listed.id)) {
                    continue;
                }
                seenIds.insert(listed.id);
                const std::optional<DesktopEntry> entry = DesktopEntry::read(listed.path);
                if (!entry || !entry->isApplication() || entry->isHidden()) {
                    continue;
                }
                const qsizetype index = m_entries.size();
                m_entries.append(Entry { listed.path, listed.id, entry->name(), entry->iconName() });
                m_byId.insert(listed.id.toCaseFolded(), index);
                const QString wmClass = entry->startupWmClass();
                if (!wmClass.isEmpty() && !m_byWmClass.contains(wmClass.toCaseFolded())) {
                    m_byWmClass.insert(wmClass.toCaseFolded(), index);
                }
            }
        }
    }

    QStringList m_folders;
    bool m_built = false;
    // The modification time of each folder read at the last build, subfolders included.
    QHash<QString, qint64> m_stamps;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byWmClass;
};

X11RunningAppsWatcher::X11RunningAppsWatcher(QStringList entryFolders, QString procRoot)
    : m_entries(std::make_unique<EntryIndex>(std::move(entryFolders)))
    , m_procRoot(std::move(procRoot))
{
}

X11RunningAppsWatcher::~X11RunningAppsWatcher() = default;

void X11RunningAppsWatcher::start(X11Connection &x)
{
    m_x = &x;
    xcb_ewmh_connection_t *const ewmh = x.ewmh();
    if (!ewmh) {
        return;
    }
    m_iconAtom = ewmh->_NET_WM_ICON;
    m_clients = std::make_unique<X11ClientList>(x);
    connect(m_clients.get(), &X11ClientList::changed, this, &X11RunningAppsWatcher::buildLater);
    // The client list follows its windows' properties, the icon among them.
    x.subscribe(XCB_PROPERTY_NOTIFY, XCB_NONE, this, [this](const xcb_generic_event_t *event) {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->atom == m_iconAtom && m_icons.remove(notify->window)) {
            buildLater();
        }
    });
}

void X11RunningAppsWatcher::buildLater()
{
    if (!m_buildPosted) {
        m_buildPosted = true;
        QMetaObject::invokeMethod(this, &X11RunningAppsWatcher::build, Qt::QueuedConnection);
    }
}

void X11RunningAppsWatcher::build()
{
    m_buildPosted = false;
    if (!m_x->isConnected()) {
        return;
    }
    // One app per process, in the order of its first regular window. A window that names no
    // process (no _NET_WM_PID, as with some older toolkits and remote clients) is an app of its
    // WM_CLASS instead, known by its first window.
    QList<RunningApp> apps;
    QList<quint32> iconWindows;
    QSet<qint32> processes;
    QSet<QString> classes;
    std::optional<quint64> boot;
    bool bootRead = false;
    for (const X11ClientList::Window &window : m_clients->windows()) {
        if (!window.regular) {
            continue;
        }
        const QString wmClass
            = (window.className.isEmpty() ? window.instance : window.className).toCaseFolded();
        if (window.pid > 0) {
            if (processes.contains(window.pid)) {
                continue;
            }
            processes.insert(window.pid);
        } else if (!wmClass.isEmpty() && classes.contains(wmClass)) {
            continue;
        }
        if (!wmClass.isEmpty()) {
            classes.insert(wmClass);
        }
        RunningApp app;
        app.pid = window.pid > 0 ? window.pid : RunningApp::windowKey(window.window);
        if (const EntryIndex::Entry *entry = m_entries->match(window.instance, window.className)) {
            app.name = entry->name;
            app.bundlePath = entry->path;
            app.bundleIdentifier = entry->id;
            app.iconName = entry->iconName;
        } else {
            iconWindows.append(window.window);
        }
        // Without a desktop entry the app is named as its program names its windows: the class of
        // WM_CLASS, else its instance. A window's title names the window, and changes with it.
        // Without either the app has no name.
        if (app.name.isEmpty()) {
            app.name = !window.className.isEmpty() ? window.className : window.instance;
        }
        if (!bootRead) {
            boot = bootSeconds(m_procRoot);
            bootRead = true;
        }
        if (window.pid > 0) {
            app.launchDate = launchDateFrom(boot, ProcStatLine::startTicks(m_procRoot, app.pid));
            app.executable = executableOf(m_procRoot, app.pid);
        }
        apps.append(app);
    }

    // Apps without a desktop entry show the icon their window carries.
    readIcons(iconWindows);
    qsizetype iconIndex = 0;
    for (RunningApp &app : apps) {
        if (app.bundlePath.isEmpty()) {
            app.icon = m_icons.value(iconWindows.at(iconIndex++));
        }
    }

    // A server gone meanwhile answered nothing; the main thread hears of the loss itself.
    if (m_x->isConnected() && apps != m_apps) {
        m_apps = apps;
        Q_EMIT listed(apps);
    }
}

void X11RunningAppsWatcher::readIcons(const QList<quint32> &windows)
{
    // Only the icons of the windows that stand for an app are kept.
    const QSet<quint32> wanted(windows.cbegin(), windows.cend());
    m_icons.removeIf([&wanted](const auto &icon) { return !wanted.contains(icon.key()); });
    xcb_connection_t *const connection = m_x->connection();
    QList<quint32> reading;
    QList<xcb_get_property_cookie_t> cookies;
    for (const quint32 window : wanted) {
        if (!m_icons.contains(window)) {
            reading.append(window);
            cookies.append(
                xcb_get_property(connection, 0, window, m_iconAtom, XCB_ATOM_CARDINAL, 0, maximumIconLength));
        }
    }
    for (qsizetype i = 0; i < reading.size(); ++i) {
        const std::unique_ptr<xcb_get_property_reply_t, void (*)(void *)> reply(
            xcb_get_property_reply(connection, cookies.at(i), nullptr), std::free);
        m_icons.insert(reading.at(i), windowIcon(reply.get()));
    }
}

std::optional<QDateTime> X11RunningAppsWatcher::launchDate(const QString &procRoot, qint32 pid)
{
    return launchDateFrom(bootSeconds(procRoot), ProcStatLine::startTicks(procRoot, pid));
}
