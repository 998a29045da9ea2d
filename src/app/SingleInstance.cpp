#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "app/BuildIdentity.h"
#include "app/InstanceServer.h"
#include "model/common/FileDescriptor.h"
#include "platform/Clock.h"
#include "platform/PrivateBase.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace std::chrono_literals;

namespace {

// The older copy gets this long to quit, and a copy that does not answer this long to answer
// or end.
constexpr auto quitDeadline = 4s;
// A copy that says it is quitting gets this long to end.
constexpr auto endDeadline = 20s;
// The wait runs the event loop in slices this long.
constexpr auto waitSlice = 50ms;
// A running copy that takes longer to answer counts as unknown.
constexpr auto answerDeadline = 2s;
constexpr qsizetype maxLine = InstanceServer::maxLine;
// Later copies waiting to be accepted at once.
constexpr int listenBacklog = 16;
// Requests are taken this long after the first of them arrives, the ones after it merged in.
constexpr auto settleDelay = 50ms;

const QByteArray identityRequest = QByteArrayLiteral("identity");
const QByteArray activateRequest = QByteArrayLiteral("activate");
// "open " and the file's absolute path in UTF-8 and Base64, so any name fits on one line.
const QByteArray openRequest = QByteArrayLiteral("open ");
const QByteArray quitRequest = QByteArrayLiteral("quit");
const QByteArray okAnswer = QByteArrayLiteral("ok");
// The spare folder of another name, as the last copy that chose it wrote it down.
const QString spareRecordName = QStringLiteral("runtime-folder");

qint64 nanoseconds(const timespec &time)
{
    constexpr qint64 perSecond = 1000000000;
    if (time.tv_sec > std::numeric_limits<qint64>::max() / perSecond - 1) {
        return std::numeric_limits<qint64>::max();
    }
    if (time.tv_sec < std::numeric_limits<qint64>::min() / perSecond + 1) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(time.tv_sec) * perSecond + time.tv_nsec;
}

qint64 now()
{
    timespec time {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

std::optional<SingleInstance::ExecutableIdentity> identityOf(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return SingleInstance::ExecutableIdentity { quint64(info.st_dev), quint64(info.st_ino),
                                                nanoseconds(info.st_mtim) };
}

// Makes the folder when it is missing and takes back a folder of this user's that others could
// enter; a folder of someone else's, or a link, is left alone and fails the check after.
bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info
    { };
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) != 0) {
        ::chmod(path.constData(), 0700);
    }
    return PrivateBase::isPrivate(folder);
}

bool fitsSocketAddress(const QString &path)
{
    // The path and its terminating zero.
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

std::optional<sockaddr_un> socketAddress(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    if (size_t(encoded.size()) >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

bool isPeerThisUser(int descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

// One slice of a wait: the event loop runs when there is one (a copy that is asked to quit may
// be in this very process, in tests); before the application object exists there is nothing to
// run.
void waitOneSlice()
{
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(waitSlice);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(waitSlice, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray readAll(int descriptor)
{
    QByteArray bytes;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof(buffer))) > 0 && bytes.size() < PATH_MAX) {
        bytes.append(buffer, qsizetype(count));
    }
    return bytes;
}

std::optional<qint64> integerField(const QJsonObject &object, const QString &name)
{
    bool ok = false;
    const qint64 value = object.value(name).toString().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<quint64> unsignedField(const QJsonObject &object, const QString &name)
{
    bool ok = false;
    const quint64 value = object.value(name).toString().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void showAlert(const QString &message, const QString &informativeText)
{
    // The check runs before the application object exists; the alert needs one.
    static int argc = 1;
    static char name[] = "halvorn";
    static char *argv[] = { name, nullptr };
    std::optional<QApplication> application;
    if (!QCoreApplication::instance()) {
        application.emplace(argc, argv);
    }
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informativeText);
    box.exec();
}

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QString spareParent, QString stateFolder, QString build,
                               Alert alert, QObject *parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_spareParent(std::move(spareParent))
    , m_stateFolder(std::move(stateFolder))
    , m_build(std::move(build))
    , m_alert(alert ? std::move(alert) : Alert(showAlert))
    , m_launched(now())
{
}

SingleInstance::~SingleInstance()
{
    // Later copies are answered until the lock goes, never by a copy that no longer holds it.
    // Holding the lock, the socket file is this copy's to remove.
    if (m_server) {
        m_server.reset();
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

QString SingleInstance::thisBuild()
{
    return QString::fromLatin1(BuildIdentity::text);
}

QString SingleInstance::runtimeFolder()
{
    return QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
}

QString SingleInstance::spareFolderParent()
{
    return QStringLiteral("/tmp");
}

QString SingleInstance::stateFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Halvorn");
}

std::optional<QString> SingleInstance::executablePath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    return QFile::decodeName(QByteArray(path, qsizetype(length)));
}

SingleInstance::Decision SingleInstance::decide(const std::optional<RunningCopy> &running,
                                                const CopyIdentity &self, bool benchmarking)
{
    if (benchmarking || !running) {
        return Decision::proceed;
    }
    if (running->identity == self) {
        return Decision::activateRunning;
    }
    if (running->replaced || self.executable.modified > running->launched) {
        return Decision::replaceRunning;
    }
    return Decision::activateRunning;
}

bool SingleInstance::resolve(const std::optional<QString> &bundleIdentifier,
                             const std::optional<QString> &executable, bool benchmarking,
                             const QStringList &files)
{
    if (!bundleIdentifier || bundleIdentifier->isEmpty() || bundleIdentifier->contains(QLatin1Char('/'))) {
        return true;
    }
    if (!executable) {
        return true;
    }
    const auto launchedFrom = identityOf(*executable);
    if (!launchedFrom) {
        return true;
    }
    m_executable = *executable;
    m_launchedFrom = *launchedFrom;
    if (benchmarking) {
        return true;
    }
    const QString socketName = *bundleIdentifier + QLatin1String(".socket");
    const std::optional<QString> folder = lockFolder(socketName);
    if (!folder) {
        // Without a lock no copy can be sure it is the only one.
        qCWarning(lcApp).noquote()
            << QStringLiteral("Halvorn needs a private folder for its lock, and %1 cannot serve as one.")
                   .arg(spareFolder());
        return false;
    }
    m_lockPath = *folder + QLatin1Char('/') + *bundleIdentifier + QLatin1String(".lock");
    m_socketPath = *folder + QLatin1Char('/') + socketName;
    if (takeLock()) {
        serve();
        return true;
    }
    if (followHolder(*launchedFrom, files)) {
        serve();
        return true;
    }
    return false;
}

void SingleInstance::takePending()
{
    Pending taken;
    {
        // Taken off first: a request arriving from now on is a new one.
        const std::lock_guard lock(m_pendingMutex);
        taken = std::exchange(m_pending, Pending {});
    }
    if (taken.activate) {
        Q_EMIT activateRequested();
    }
    if (taken.open) {
        Q_EMIT openRequested(*taken.open);
    }
    if (taken.quit) {
        Q_EMIT quitRequested();
    }
}

bool SingleInstance::followHolder(const ExecutableIdentity &launchedFrom, const QStringList &files)
{
    QDeadlineTimer deadline(quitDeadline);
    bool askedToQuit = false;
    bool sawEnding = false;
    for (;;) {
        // No answer: the holder has taken the lock but not yet its socket, is ending, or hangs.
        const std::optional<RunningCopy> running = askRunningCopy();
        if (running && running->ending) {
            if (!sawEnding) {
                sawEnding = true;
                deadline = QDeadlineTimer(endDeadline);
            }
        } else if (running) {
            const Decision decision = decide(running, CopyIdentity { m_build, launchedFrom }, false);
            // A copy that began to quit meanwhile does not take the launch; it is waited for.
            if (decision == Decision::activateRunning && handOver(files)) {
                return false;
            }
            if (decision == Decision::replaceRunning && !askedToQuit) {
                request(quitRequest);
                askedToQuit = true;
                deadline = QDeadlineTimer(quitDeadline);
            }
        }
        waitOneSlice();
        if (takeLock()) {
            return true;
        }
        if (deadline.hasExpired()) {
            break;
        }
    }
    if (askedToQuit) {
        m_alert(
            QStringLiteral("Halvorn is already running"),
            QStringLiteral("A copy of Halvorn from before this one was built is still running and did not "
                           "quit. Quit it from its tray icon, then open this one again."));
    } else if (sawEnding) {
        m_alert(QStringLiteral("Halvorn is still quitting"),
                QStringLiteral("Another copy of Halvorn is quitting and has not ended. Open Halvorn again "
                               "once it has."));
    } else {
        m_alert(QStringLiteral("Halvorn is already running"),
                QStringLiteral("Another copy of Halvorn is running and did not answer. Quit it from its tray "
                               "icon, then open this one again."));
    }
    return false;
}

bool SingleInstance::handOver(const QStringList &files) const
{
    bool handed = false;
    for (const QString &file : files) {
        const QByteArray line = openRequest + file.toUtf8().toBase64();
        if (line.size() < maxLine) {
            handed = request(line) == okAnswer || handed;
        }
    }
    return handed || request(activateRequest) == okAnswer;
}

bool SingleInstance::isStale() const
{
    if (!m_executable) {
        return false;
    }
    const auto current = identityOf(*m_executable);
    return current && !(*current == m_launchedFrom);
}

void SingleInstance::handOverToTheNewBuild() const
{
    if (m_executable) {
        QProcess::startDetached(*m_executable, {});
    }
}

QString SingleInstance::spareFolder() const
{
    return m_spareParent + QStringLiteral("/halvorn-%1").arg(::geteuid());
}

std::optional<QString> SingleInstance::lockFolder(const QString &socketName) const
{
    if (PrivateBase::isPrivate(m_runtimeFolder)
        && fitsSocketAddress(m_runtimeFolder + QLatin1Char('/') + socketName)) {
        return m_runtimeFolder;
    }
    const QString spare = spareFolder();
    if (makePrivateFolder(spare)) {
        return fitsSocketAddress(spare + QLatin1Char('/') + socketName) ? std::optional(spare) : std::nullopt;
    }
    return alternativeFolder(socketName);
}

std::optional<QString> SingleInstance::alternativeFolder(const QString &socketName) const
{
    // Copies starting at once must pick the same folder: the choice is made under the record's
    // lock, and a name someone else has taken since is replaced by a new one.
    if (m_stateFolder.isEmpty() || !QDir().mkpath(m_stateFolder)) {
        return std::nullopt;
    }
    const FileDescriptor record(
        ::open(QFile::encodeName(m_stateFolder + QLatin1Char('/') + spareRecordName).constData(),
               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!record || ::flock(record.get(), LOCK_EX) != 0) {
        return std::nullopt;
    }
    const QString prefix = spareFolder() + QLatin1Char('-');
    const QString recorded = QFile::decodeName(readAll(record.get()).trimmed());
    if (recorded.startsWith(prefix) && !recorded.mid(prefix.size()).contains(QLatin1Char('/'))
        && makePrivateFolder(recorded)) {
        return fitsSocketAddress(recorded + QLatin1Char('/') + socketName) ? std::optional(recorded)
                                                                           : std::nullopt;
    }
    QByteArray name = QFile::encodeName(prefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data())) {
        return std::nullopt;
    }
    const QString made = QFile::decodeName(name);
    const QByteArray line = name + '\n';
    if (!fitsSocketAddress(made + QLatin1Char('/') + socketName) || ::ftruncate(record.get(), 0) != 0
        || ::pwrite(record.get(), line.constData(), size_t(line.size()), 0) != line.size()) {
        ::rmdir(name.constData());
        return std::nullopt;
    }
    return made;
}

bool SingleInstance::takeLock()
{
    if (m_lock < 0) {
        m_lock = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                        0600);
        if (m_lock < 0) {
            return false;
        }
    }
    return ::flock(m_lock, LOCK_EX | LOCK_NB) == 0;
}

void SingleInstance::serve()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Holding the lock, any socket file left there belongs to a copy that has ended.
    ::unlink(QFile::encodeName(m_socketPath).constData());
    if (!address || !listener
        || ::bind(listener.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0
        || ::chmod(QFile::encodeName(m_socketPath).constData(), 0600) != 0
        || ::listen(listener.get(), listenBacklog) != 0) {
        // Later copies then find the lock taken and no answer: they wait and end.
        qCWarning(lcApp) << "Halvorn cannot answer later copies:" << qt_error_string(errno);
        return;
    }
    InstanceServer::Handlers handlers;
    handlers.identity = [this] { return identityAnswer(); };
    handlers.ending = [this] { return m_ending.load(); };
    handlers.requested = [this](InstanceServer::Request request, const QString &path) {
        {
            const std::lock_guard lock(m_pendingMutex);
            switch (request) {
            case InstanceServer::Request::activate:
                m_pending.activate = true;
                break;
            case InstanceServer::Request::open:
                m_pending.open = path;
                break;
            case InstanceServer::Request::quit:
                // Ending from here on, not once the main thread gets to it: a launch meanwhile
                // would be handed to a copy that is going.
                m_ending = true;
                m_pending.quit = true;
                break;
            }
            if (std::exchange(m_pending.posted, true)) {
                return;
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Taken a little later, so that the lines of a flood join them meanwhile and the
                // event loop is served in between.
                m_settle = Clock::system().schedule(settleDelay, [this] { takePending(); });
            },
            Qt::QueuedConnection);
    };
    m_server = std::make_unique<InstanceServer>(listener.release(), Clock::system(), std::move(handlers));
    m_server->start();
}

QByteArray SingleInstance::identityAnswer() const
{
    // 64-bit numbers travel as text: JSON numbers would round them.
    QJsonObject object;
    object.insert(QStringLiteral("build"), m_build);
    object.insert(QStringLiteral("device"), QString::number(m_launchedFrom.device));
    object.insert(QStringLiteral("inode"), QString::number(m_launchedFrom.inode));
    object.insert(QStringLiteral("modified"), QString::number(m_launchedFrom.modified));
    object.insert(QStringLiteral("launched"), QString::number(m_launched));
    object.insert(QStringLiteral("replaced"), isStale());
    object.insert(QStringLiteral("ending"), m_ending.load());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> SingleInstance::request(const QByteArray &line) const
{
    const QDeadlineTimer deadline(answerDeadline);
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !socket) {
        return std::nullopt;
    }
    // A holder whose backlog is full makes the connection wait, never longer than this.
    const timeval limit { std::chrono::duration_cast<std::chrono::seconds>(answerDeadline).count(), 0 };
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0
        || !isPeerThisUser(socket.get())) {
        return std::nullopt;
    }
    const QByteArray request = line + '\n';
    if (::send(socket.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
        return std::nullopt;
    }
    QByteArray received;
    while (!received.contains('\n') && received.size() <= maxLine) {
        pollfd readable { socket.get(), POLLIN, 0 };
        const qint64 left = deadline.remainingTime();
        const int ready = left > 0 ? ::poll(&readable, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char buffer[512];
        const ssize_t count = ::recv(socket.get(), buffer, sizeof(buffer), 0);
        if (count <= 0) {
            return std::nullopt;
        }
        received.append(buffer, qsizetype(count));
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        return std::nullopt;
    }
    return received.left(end).trimmed();
}

std::optional<SingleInstance::RunningCopy> SingleInstance::askRunningCopy() const
{
    const auto line = request(identityRequest);
    if (!line) {
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(*line).object();
    const QJsonValue build = object.value(QStringLiteral("build"));
    const QJsonValue replaced = object.value(QStringLiteral("replaced"));
    // Copies from before this answer left it out: they were not quitting when they answered.
    const bool ending = object.value(QStringLiteral("ending")).toBool(false);
    const auto device = unsignedField(object, QStringLiteral("device"));
    const auto inode = unsignedField(object, QStringLiteral("inode"));
    const auto modified = integerField(object, QStringLiteral("modified"));
    const auto launched = integerField(object, QStringLiteral("launched"));
    if (!build.isString() || !replaced.isBool() || !device || !inode || !modified || !launched) {
        return std::nullopt;
    }
    return RunningCopy { CopyIdentity { build.toString(), ExecutableIdentity { *device, *inode, *modified } },
                         *launched, replaced.toBool(), ending };
}
