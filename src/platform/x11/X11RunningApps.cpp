#include "platform/x11/X11RunningApps.h"

#include "platform/PlatformLog.h"
#include "platform/files/DesktopEntry.h"
#include "platform/system/ProcStatLine.h"
#include "platform/x11/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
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

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};

template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

XcbReply<xcb_get_property_reply_t> propertyReply(xcb_connection_t *connection,
                                                 xcb_get_property_cookie_t cookie)
{
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

QByteArray propertyBytes(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8) {
        return {};
    }
    const int length = xcb_get_property_value_length(reply);
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), std::max(length, 0));
}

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

} // namespace

// The application desktop entries by the two names windows are matched on, rebuilt when an
// entry folder's listing changes.
class X11RunningApps::EntryIndex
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

X11RunningApps::X11RunningApps(X11Connection &x, QStringList entryFolders, QString procRoot, QObject *parent)
    : RunningAppsSource(parent)
    , m_x(x)
    , m_procRoot(std::move(procRoot))
    , m_entries(std::make_unique<EntryIndex>(std::move(entryFolders)))
{
    if (!m_x.ewmh()) {
        qCInfo(lcX11) << "no EWMH on the X server: running apps are not listed";
        return;
    }
    m_connected = true;
    m_clientList = m_x.ewmh()->_NET_CLIENT_LIST;
    m_x.subscribe(XCB_PROPERTY_NOTIFY, m_x.root(), this, [this](const xcb_generic_event_t *event) {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // The window manager rewrites the list once for every window it takes or lets go: the
        // changes read together are announced once, after them, so that hundreds of windows
        // closing at once do not have the list read again for each.
        if (m_connected && notify->atom == m_clientList && !m_announcing) {
            m_announcing = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_announcing = false;
                    if (m_connected) {
                        Q_EMIT changed();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    // The server went away: every app it listed is gone with it.
    connect(&m_x, &X11Connection::lost, this, [this] {
        if (m_connected) {
            m_connected = false;
            Q_EMIT changed();
        }
    });
    m_x.selectEvents(m_x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
}

X11RunningApps::~X11RunningApps()
{
    if (m_connected) {
        m_x.deselectEvents(m_x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}

bool X11RunningApps::isConnected() const
{
    return m_connected;
}

QList<X11RunningApps::ClientWindow> X11RunningApps::clientWindows(X11Connection &x)
{
    xcb_ewmh_connection_t *const ewmh = x.isConnected() ? x.ewmh() : nullptr;
    if (!ewmh) {
        return {};
    }
    xcb_connection_t *const connection = x.connection();

    xcb_ewmh_get_windows_reply_t clients {};
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, x.screenNumber()), &clients,
                                        nullptr)) {
        // No EWMH window manager runs, or the server is gone.
        return {};
    }
    const QList<xcb_window_t> windows(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);

    // Every request is sent before the first reply is awaited: one round trip in all.
    struct Cookies
    {
        xcb_get_property_cookie_t pid, type, state, netName, wmClass, wmName, transient;
    };
    QList<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.append(Cookies {
            xcb_ewmh_get_wm_pid(ewmh, window),
            xcb_ewmh_get_wm_window_type(ewmh, window),
            xcb_ewmh_get_wm_state(ewmh, window),
            xcb_ewmh_get_wm_name(ewmh, window),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        });
    }

    const xcb_atom_t knownTypes[] = {
        ewmh->_NET_WM_WINDOW_TYPE_DESKTOP,      ewmh->_NET_WM_WINDOW_TYPE_DOCK,
        ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR,      ewmh->_NET_WM_WINDOW_TYPE_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_UTILITY,      ewmh->_NET_WM_WINDOW_TYPE_SPLASH,
        ewmh->_NET_WM_WINDOW_TYPE_DIALOG,       ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU,   ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP,
        ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh->_NET_WM_WINDOW_TYPE_COMBO,
        ewmh->_NET_WM_WINDOW_TYPE_DND,          ewmh->_NET_WM_WINDOW_TYPE_NORMAL,
    };

    QList<ClientWindow> facts;
    facts.reserve(windows.size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Cookies &cookie = cookies.at(i);
        ClientWindow window;
        window.window = windows.at(i);

        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(ewmh, cookie.pid, &pid, nullptr)
            && pid <= uint32_t(std::numeric_limits<qint32>::max())) {
            window.pid = static_cast<qint32>(pid);
        }

        // A window without a type is normal unless it is transient for another (a dialog).
        std::optional<bool> normalType;
        xcb_ewmh_get_atoms_reply_t types {};
        if (xcb_ewmh_get_wm_window_type_reply(ewmh, cookie.type, &types, nullptr)) {
            // Types come in order of preference; the first one we know decides.
            for (uint32_t t = 0; t < types.atoms_len && !normalType; ++t) {
                if (std::find(std::begin(knownTypes), std::end(knownTypes), types.atoms[t])
                    != std::end(knownTypes)) {
                    normalType = types.atoms[t] == ewmh->_NET_WM_WINDOW_TYPE_NORMAL;
                }
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }

        bool skipTaskbar = false;
        xcb_ewmh_get_atoms_reply_t states {};
        if (xcb_ewmh_get_wm_state_reply(ewmh, cookie.state, &states, nullptr)) {
            skipTaskbar
                = std::find(states.atoms, states.atoms + states.atoms_len, ewmh->_NET_WM_STATE_SKIP_TASKBAR)
                != states.atoms + states.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }

        xcb_ewmh_get_utf8_strings_reply_t netName {};
        if (xcb_ewmh_get_wm_name_reply(ewmh, cookie.netName, &netName, nullptr)) {
            window.title = QString::fromUtf8(netName.strings, netName.strings_len);
            window.titleReadable = true;
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }

        xcb_generic_error_t *classError = nullptr;
        const XcbReply<xcb_get_property_reply_t> wmClass(
            xcb_get_property_reply(connection, cookie.wmClass, &classError));
        // Windows closing at once are destroyed before the window manager has taken them all off
        // its list: such a window answers that it is no more, and is no window to list.
        const bool gone = classError && classError->error_code == XCB_WINDOW;
        std::free(classError);
        const QList<QByteArray> classParts = propertyBytes(wmClass.get()).split('\0');
        window.instance = QString::fromLatin1(classParts.value(0));
        window.className = QString::fromLatin1(classParts.value(1));

        const XcbReply<xcb_get_property_reply_t> wmName = propertyReply(connection, cookie.wmName);
        if (window.title.isEmpty() && wmName && wmName->format == 8) {
            const QByteArray bytes = propertyBytes(wmName.get());
            window.title
                = wmName->type == ewmh->UTF8_STRING ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            window.titleReadable = true;
        }

        const XcbReply<xcb_get_property_reply_t> transient = propertyReply(connection, cookie.transient);
        const bool isTransient
            = transient && transient->format == 32 && xcb_get_property_value_length(transient.get()) >= 4;

        window.regular = normalType.value_or(!isTransient) && !skipTaskbar;
        if (!gone) {
            facts.append(window);
        }
    }
    return facts;
}

QList<RunningApp> X11RunningApps::list()
{
    if (!m_connected || !m_x.isConnected()) {
        return {};
    }
    const QList<ClientWindow> facts = clientWindows(m_x);
    xcb_connection_t *const connection = m_x.connection();
    xcb_ewmh_connection_t *const ewmh = m_x.ewmh();

    // One app per process, in the order of its first regular window. A window that names no
    // process (no _NET_WM_PID, as with some older toolkits and remote clients) is an app of its
    // WM_CLASS instead, known by its first window.
    QList<RunningApp> apps;
    QList<xcb_window_t> iconWindows;
    QSet<qint32> processes;
    QSet<QString> classes;
    std::optional<quint64> boot;
    bool bootRead = false;
    for (const ClientWindow &window : facts) {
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
        if (app.name.isEmpty()) {
            app.name = !window.title.isEmpty() ? window.title
                : !window.className.isEmpty()  ? window.className
                                               : window.instance;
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
    QList<xcb_get_property_cookie_t> iconCookies;
    for (const xcb_window_t window : std::as_const(iconWindows)) {
        iconCookies.append(xcb_get_property(connection, 0, window, ewmh->_NET_WM_ICON, XCB_ATOM_CARDINAL, 0,
                                            maximumIconLength));
    }
    qsizetype iconIndex = 0;
    for (RunningApp &app : apps) {
        if (!app.bundlePath.isEmpty()) {
            continue;
        }
        const XcbReply<xcb_get_property_reply_t> reply
            = propertyReply(connection, iconCookies.at(iconIndex++));
        if (!reply || reply->format != 32) {
            continue;
        }
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const auto length = static_cast<quint64>(std::max(xcb_get_property_value_length(reply.get()), 0) / 4);
        // The property holds width, height and width × height ARGB pixels, one icon after
        // another. Take the smallest that is at least the preferred size, else the largest.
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
            continue;
        }
        const int width = static_cast<int>(best[0]);
        const int height = static_cast<int>(best[1]);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int row = 0; row < height; ++row) {
            std::memcpy(image.scanLine(row), best + 2 + qsizetype(row) * width, size_t(width) * 4);
        }
        app.icon = image;
    }

    // A server gone meanwhile answered nothing; the connection announces the loss.
    if (!m_x.isConnected()) {
        return {};
    }
    return apps;
}

std::optional<QDateTime> X11RunningApps::launchDate(const QString &procRoot, qint32 pid)
{
    return launchDateFrom(bootSeconds(procRoot), ProcStatLine::startTicks(procRoot, pid));
}
