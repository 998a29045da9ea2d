#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "app/BuildIdentity.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The older copy gets this long to quit, and a copy that does not answer this long to end.
constexpr auto quitDeadline = 4s;
// The wait runs the event loop in slices this long.
constexpr auto waitSlice = 50ms;
// A running copy that takes longer to answer counts as unknown.
constexpr auto answerDeadline = 2s;
// Requests and answers are single short lines.
constexpr qint64 maxLine = 4096;

const QByteArray identityRequest = QByteArrayLiteral("identity");
const QByteArray activateRequest = QByteArrayLiteral("activate");
// "open " and the file's absolute path in UTF-8 and Base64, so any name fits on one line.
const QByteArray openRequest = QByteArrayLiteral("open ");
const QByteArray quitRequest = QByteArrayLiteral("quit");
const QByteArray okAnswer = QByteArrayLiteral("ok");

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

// Lock and socket are only trusted in a folder of this user that nobody else can enter.
bool isPrivateFolder(const QString &folder)
{
    struct stat info
    { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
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
    return isPrivateFolder(folder);
}

bool fitsSocketAddress(const QString &path)
{
    // The path and its terminating zero.
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

bool isPeerThisUser(const QLocalSocket &socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length)
        != 0) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

// Runs the event loop for one slice, or less when the socket has news.
void runSlice(const QLocalSocket *wake = nullptr)
{
    QEventLoop loop;
    QTimer::singleShot(waitSlice, &loop, &QEventLoop::quit);
    if (wake) {
        QObject::connect(wake, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(wake, &QLocalSocket::stateChanged, &loop, &QEventLoop::quit);
    }
    loop.exec();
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
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informativeText);
    box.exec();
}

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QString spareParent, QString build, Alert alert,
                               QObject *parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_spareParent(std::move(spareParent))
    , m_build(std::move(build))
    , m_alert(alert ? std::move(alert) : Alert(showAlert))
    , m_launched(now())
{
}

SingleInstance::~SingleInstance()
{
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

    const std::optional<RunningCopy> running = askRunningCopy();
    const Decision decision = decide(running, CopyIdentity { m_build, *launchedFrom }, false);
    if (decision == Decision::activateRunning) {
        bool handed = false;
        for (const QString &file : files) {
            const QByteArray line = openRequest + file.toUtf8().toBase64();
            if (line.size() < maxLine) {
                handed = request(line).has_value() || handed;
            }
        }
        if (!handed) {
            request(activateRequest);
        }
        return false;
    }
    if (decision == Decision::replaceRunning) {
        request(quitRequest);
    }
    // Whether it was asked to quit or did not answer (busy starting, or ending), the other copy
    // frees the lock only by ending.
    if (waitForLock()) {
        serve();
        return true;
    }
    const QString explanation = running
        ? QStringLiteral(
            "A copy of Halvorn from before this one was built is still running and did not quit.")
        : QStringLiteral("Another copy of Halvorn is running and did not answer.");
    m_alert(QStringLiteral("Halvorn is already running"),
            explanation + QStringLiteral(" Quit it from its menu bar icon, then open this one again."));
    return false;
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
    if (isPrivateFolder(m_runtimeFolder)
        && fitsSocketAddress(m_runtimeFolder + QLatin1Char('/') + socketName)) {
        return m_runtimeFolder;
    }
    const QString spare = spareFolder();
    if (makePrivateFolder(spare) && fitsSocketAddress(spare + QLatin1Char('/') + socketName)) {
        return spare;
    }
    return std::nullopt;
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

bool SingleInstance::waitForLock()
{
    const QDeadlineTimer deadline(quitDeadline);
    bool held = takeLock();
    while (!held && !deadline.hasExpired()) {
        runSlice();
        held = takeLock();
    }
    return held;
}

void SingleInstance::serve()
{
    // Holding the lock, any socket file left there belongs to a copy that has ended.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!m_server->listen(m_socketPath)) {
        // Later copies then find the lock taken and no answer: they wait and end.
        qCWarning(lcApp) << "Halvorn cannot answer later copies:" << m_server->errorString();
    }
}

void SingleInstance::accept()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        if (!isPeerThisUser(*connection)) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { answer(connection); });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    }
}

void SingleInstance::answer(QLocalSocket *connection)
{
    // A handler of the signals below may end this copy; nothing is touched after that.
    const QPointer<QLocalSocket> alive(connection);
    while (alive && connection->canReadLine()) {
        const QByteArray line = connection->readLine(maxLine).trimmed();
        if (line == identityRequest) {
            connection->write(identityAnswer() + '\n');
        } else if (line == activateRequest) {
            connection->write(okAnswer + '\n');
            connection->flush();
            Q_EMIT activateRequested();
        } else if (line.startsWith(openRequest)) {
            const auto decoded = QByteArray::fromBase64Encoding(line.mid(openRequest.size()),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            const QString path = QString::fromUtf8(decoded.decoded);
            if (!decoded || path.isEmpty()) {
                connection->abort();
                return;
            }
            connection->write(okAnswer + '\n');
            connection->flush();
            Q_EMIT openRequested(path);
        } else if (line == quitRequest) {
            connection->write(okAnswer + '\n');
            connection->flush();
            Q_EMIT quitRequested();
        } else {
            connection->abort();
            return;
        }
    }
    if (alive && connection->bytesAvailable() > maxLine) {
        connection->abort();
    }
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
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> SingleInstance::request(const QByteArray &line) const
{
    QLocalSocket socket;
    const QDeadlineTimer deadline(answerDeadline);
    socket.connectToServer(m_socketPath);
    while (socket.state() == QLocalSocket::ConnectingState && !deadline.hasExpired()) {
        runSlice(&socket);
    }
    if (socket.state() != QLocalSocket::ConnectedState || !isPeerThisUser(socket)) {
        return std::nullopt;
    }
    socket.write(line + '\n');
    socket.flush();
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState
           && !deadline.hasExpired()) {
        runSlice(&socket);
    }
    if (!socket.canReadLine()) {
        return std::nullopt;
    }
    return socket.readLine(maxLine).trimmed();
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
    const auto device = unsignedField(object, QStringLiteral("device"));
    const auto inode = unsignedField(object, QStringLiteral("inode"));
    const auto modified = integerField(object, QStringLiteral("modified"));
    const auto launched = integerField(object, QStringLiteral("launched"));
    if (!build.isString() || !replaced.isBool() || !device || !inode || !modified || !launched) {
        return std::nullopt;
    }
    return RunningCopy { CopyIdentity { build.toString(), ExecutableIdentity { *device, *inode, *modified } },
                         *launched, replaced.toBool() };
}
