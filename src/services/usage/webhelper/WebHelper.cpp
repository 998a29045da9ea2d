/*
 * Runs a separate process that answers the dock's requests from one signed-in web session. run()
 * checks the command line, makes the profile folder private, connects channel, session and helper,
 * and enters the event loop. handle() answers a sign-in at once, while reads wait in m_reads for
 * readQueued(), which awaits the session for one at a time. considerIdle() looks at m_reads,
 * m_reading and the sign-in window to start or stop the timer that ends in leave().
 */
#include "services/usage/webhelper/WebHelper.h"

#include "services/usage/webhelper/HelperChannel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto helperDefaultIdle = 60s;

// The profile holds the session's cookies: the folder is the owner's alone, whatever existed.
// Folders missing above it are made owner-only too: they are the data folder and its parents.
bool helperOwnerOnlyFolder(const QString &folder)
{
    QString made;
    // Walks down from the root: for /a/b/c it makes /a, /a/b and /a/b/c. A part that already
    // exists is passed over whatever its kind, so the last one is checked after the loop.
    for (const QString &part :
         QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts)) {
        made += u'/' + part;
        if (::mkdir(QFile::encodeName(made).constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    const QByteArray path = QFile::encodeName(folder);
    struct stat status;
    // The directory test catches a plain file of that name, for which mkdir also reports EEXIST.
    // The chmod is needed because mkdir's mode has no effect on a folder that was already there.
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && ::chmod(path.constData(), 0700) == 0;
}

int helperUsage(const QString &problem)
{
    std::fprintf(stderr, "halvorn-web-helper: %s\n", qPrintable(problem));
    return 2;
}

} // namespace

#ifdef __SANITIZE_ADDRESS__
// The web engine frees some of its own objects through a base of another size. Built with the
// address sanitizer, the helper would stop on that as its page closes, before the engine writes
// the session's cookies; every other fault is still reported.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

WebHelper::WebHelper(HelperChannel &channel, PerplexitySession &session, std::chrono::milliseconds idleTime,
                     QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_session(session)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTime);
    connect(&m_idle, &QTimer::timeout, this, &WebHelper::leave);
    connect(&m_channel, &HelperChannel::received, this, &WebHelper::handle);
    connect(&m_channel, &HelperChannel::closed, this, &WebHelper::finished);
    connect(&m_session, &PerplexitySession::signInClosed, this, &WebHelper::considerIdle);
    // Started here as well, so a helper that is never asked anything also leaves.
    m_idle.start();
}

void WebHelper::handle(const QJsonObject &request)
{
    // Once the idle event is out, the dock sends its open requests to a new helper; answering here
    // too could give it two answers.
    if (m_leaving) {
        return;
    }
    m_idle.stop();
    const QJsonValue id = request.value(u"request"_s);
    const QString what = request.value(u"do"_s).toString();
    if (what == u"read"_s) {
        m_reads.append(id);
        // A running readQueued() looks at m_reads again after each answer and finds this id
        // itself. Starting a second one would let two reads work on the one page at once.
        if (!m_reading) {
            readQueued();
        }
    } else if (what == u"showSignIn"_s) {
        m_session.showSignIn(request.value(u"colours"_s).toObject());
        m_channel.send({ { u"request"_s, id }, { u"outcome"_s, u"shown"_s } });
    } else {
        m_channel.send({ { u"request"_s, id }, { u"outcome"_s, u"unknown"_s } });
    }
    considerIdle();
}

QCoro::Task<> WebHelper::readQueued()
{
    const QPointer<WebHelper> guard(this);
    m_reading = true;
    while (!m_reads.isEmpty()) {
        const QJsonValue id = m_reads.takeFirst();
        QJsonObject answer = co_await m_session.read();
        // The helper can be destroyed while the read is awaited. The guard is then null, and no
        // member may be touched.
        if (!guard) {
            co_return;
        }
        answer.insert(u"request"_s, id);
        m_channel.send(answer);
    }
    // Cleared before considerIdle(), which would otherwise see a read in progress and leave the
    // timer stopped.
    m_reading = false;
    considerIdle();
}

void WebHelper::considerIdle()
{
    if (!m_reading && m_reads.isEmpty() && !m_session.isSignInShown()) {
        // Starting a running timer begins its wait afresh, so every request handled gives the
        // helper its full idle time again.
        m_idle.start();
    } else {
        m_idle.stop();
    }
}

void WebHelper::leave()
{
    m_leaving = true;
    m_channel.send({ { u"event"_s, u"idle"_s } });
    Q_EMIT finished();
}

int WebHelper::run(int argc, char **argv, PerplexitySession::PagePreparation preparation)
{
    // The web engine shares its GL contexts with the windows' and needs to be told before start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"halvorn-web-helper"_s);
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    const QCommandLineOption originOption(u"origin"_s, u"The service's HTTPS origin."_s, u"url"_s);
    const QCommandLineOption profileOption(u"profile"_s, u"The folder of the web profile."_s, u"folder"_s);
    const QCommandLineOption idleOption(u"idle-seconds"_s, u"Leave after this long without work."_s,
                                        u"seconds"_s);
    parser.addOptions({ originOption, profileOption, idleOption });
    // The web engine takes switches of its own from the command line.
    parser.parse(QApplication::arguments());

    const QUrl origin(parser.value(originOption), QUrl::StrictMode);
    if (!origin.isValid() || origin.scheme() != u"https"_s || origin.host().isEmpty()
        || !origin.userInfo().isEmpty() || !(origin.path().isEmpty() || origin.path() == u"/"_s)
        || origin.hasQuery() || origin.hasFragment()) {
        return helperUsage(u"--origin must name an HTTPS origin"_s);
    }
    const QString profile = parser.value(profileOption);
    if (profile.isEmpty() || QDir::isRelativePath(profile)) {
        return helperUsage(u"--profile must name an absolute folder"_s);
    }
    if (!helperOwnerOnlyFolder(profile)) {
        return helperUsage(u"the profile folder cannot be made the owner's alone"_s);
    }
    std::chrono::milliseconds idle = helperDefaultIdle;
    if (parser.isSet(idleOption)) {
        bool valid = false;
        const double seconds = parser.value(idleOption).toDouble(&valid);
        // Written as !(seconds > 0) so that NaN is refused too, since every comparison with it is
        // false. A value of 1.5 becomes 1500 ms below.
        if (!valid || !(seconds > 0) || seconds > 86400) {
            return helperUsage(u"--idle-seconds must be a number of seconds"_s);
        }
        idle = std::chrono::milliseconds(qRound64(seconds * 1000));
    }

    // These are destroyed in reverse order: the helper first, as it holds references to the other
    // two, and the application last, after the session's page.
    HelperChannel channel;
    PerplexitySession session(origin, profile, std::move(preparation));
    WebHelper helper(channel, session, idle);
    // Queued because quit() has no effect before exec() has started the loop; a finished() emitted
    // that early still ends the process.
    QObject::connect(&helper, &WebHelper::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
