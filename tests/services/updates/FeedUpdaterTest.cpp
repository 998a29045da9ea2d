/*
 * Runs the updater through whole rounds: start, check of a signed feed, offer, download,
 * unpacking, replacement of the installation and relaunch. Before each test, init makes a new
 * server, home folder and old installation; the test then chooses what the server answers, builds
 * an updater with updater() and starts it. Outcomes are read from the updater's signals and from
 * the disk, where the launchers leave a record of starts. The delegate and the clock are shared
 * with the running updater, so a test can change the running build, the feed address or the time
 * between two calls.
 */
#include "services/updates/FeedUpdater.h"

#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/UpdateFixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;

namespace {

// Bytes that do not compress, so that an archive of them arrives and unpacks in many pieces.
QByteArray noise(qsizetype size)
{
    // The bytes start uninitialised and are filled as 32-bit words, so size has to be a multiple
    // of 4 for the whole array to be defined: 1 MiB is 262 144 words. The fixed seed gives the
    // same bytes in every run.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

// The updater against a loopback HTTPS feed signed with a key made for the run, replacing a
// fixture installation whose launcher records each start.
class FeedUpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startsWhateverLiesAtItsSettings_data();
    void startsWhateverLiesAtItsSettings();
    void offersTheBestBuild();
    void refuses_data();
    void refuses();
    void saysWhatHappened_data();
    void saysWhatHappened();
    void backsOffWhileTheFeedFails_data();
    void backsOffWhileTheFeedFails();
    void installsAndRelaunchesOnce();
    void installsWhileTheMainThreadIsBusy();

private:
    // What the server hands out for the feed, its signature and the archive. The parts are
    // independent, so a test can sign one content and serve another.
    struct Served
    {
        QByteArray feed;
        QByteArray feedSignature;
        QByteArray archive;
        qint64 declaredLength = -1;
        QByteArray archiveSignature;
        bool redirect = false;
    };

    QByteArray feed(const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &items, qint64 length,
                    const QByteArray &signature) const;
    void serve(const Served &served);
    // A signed feed offering version 6 as this archive, signed.
    void serveUpdate(const QByteArray &archive);
    // Serves the feed with a faulty answer: "error", "redirect", "large" (with its length said
    // ahead) or "unsized large" (without).
    void serveFaulty(const QString &fault);
    // The address of a port where nothing listens.
    static QUrl nowhere();
    // Makes an updater that is set up but not started; the caller has to call start() before a
    // check. It uses the clock, network and delegate of this fixture, which therefore have to
    // outlive it.
    std::unique_ptr<FeedUpdater> updater();
    QStringList starts() const;
    QByteArray installedProgram() const;

    SigningKey m_key;
    std::unique_ptr<HttpsTestServer> m_server;
    // Renewed for each row, so that starts, settings and installed files of an earlier one are
    // gone.
    std::unique_ptr<QTemporaryDir> m_home;
    QNetworkAccessManager m_network;
    // Not renewed by init: time that one row has let pass stays passed for the next. Tests
    // therefore measure from now() instead of a fixed instant.
    ManualClock m_clock;
    // Read by the updater through a pointer, so a new build or feed address counts from its next
    // use without a new updater.
    Delegate m_delegate;
    QByteArray m_goodArchive;
};

// The server has to listen before the feed address is taken from it, and the home folder has to
// exist before the launchers and the archive are made, as both contain its path.
void FeedUpdaterTest::init()
{
    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY(m_server->isListening());
    m_home = std::make_unique<QTemporaryDir>();
    const QString bundle = m_home->filePath(u"apps/Halvorn"_s);
    QVERIFY(QDir().mkpath(bundle + u"/bin"_s));
    QVERIFY(QDir().mkpath(bundle + u"/share"_s));
    QFile program(bundle + u"/bin/halvorn"_s);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(launcher("old", m_home->filePath(u"starts"_s)));
    program.close();
    QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // A fresh delegate drops the build number, feed address and count of handovers left by the row
    // before.
    m_delegate = Delegate();
    m_delegate.feed = m_server->url(u"/updates/appcast.xml"_s);
    m_delegate.key = m_key.publicKey();
    // An entry gives its name, its content, a link target and its mode; a name that ends in a
    // slash is a folder. The last entry is a link that stays inside its folder and has to be
    // accepted, unlike the ones that refuses() sends.
    m_goodArchive = tarXz({ { "bin/", {}, {} },
                            { "bin/halvorn", launcher("new", m_home->filePath(u"starts"_s)), {}, 0755 },
                            { "share/", {}, {} },
                            { "share/halvorn.txt", "six", {} },
                            { "share/inside", {}, "halvorn.txt" } });
}

// Writes the feed with one item for each tuple of build, channel and path. The display version is
// derived from the build, so build 6 appears as 0.6. All items share the one length and signature,
// which are passed in so that a test can make them differ from the archive; the signature is given
// raw and encoded here. An empty channel leaves the element out.
QByteArray FeedUpdaterTest::feed(const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &items,
                                 qint64 length, const QByteArray &signature) const
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:h=\""
        + QByteArray(UpdateFeed::xmlNamespace.data(), UpdateFeed::xmlNamespace.size()) + "\"><channel>";
    for (const auto &[build, channel, path] : items) {
        xml += "<item><h:version>" + build + "</h:version><h:shortVersionString>0." + build
            + "</h:shortVersionString>";
        if (!channel.isEmpty()) {
            xml += "<h:channel>" + channel + "</h:channel>";
        }
        // The address contains the port of this test's server, so a feed cannot be carried over to
        // another test.
        xml += "<enclosure url=\"" + m_server->url(QString::fromLatin1(path)).toEncoded() + "\" length=\""
            + QByteArray::number(length) + "\" h:edSignature=\"" + signature.toBase64() + "\"/></item>";
    }
    return xml + "</channel></rss>";
}

void FeedUpdaterTest::serve(const Served &served)
{
    // The handler keeps its own copy, so changes made to the caller's Served afterwards have no
    // effect until serve is called again. A path that is neither the feed nor its signature gets
    // the archive, or the redirect, whatever its name.
    m_server->setHandler([served](QSslSocket &socket, const HttpsTestServer::Request &request) {
        if (request.path == "/updates/appcast.xml") {
            socket.write(HttpsTestServer::answer(200, served.feed));
        } else if (request.path == "/updates/appcast.xml.sig") {
            socket.write(HttpsTestServer::answer(200, served.feedSignature));
        } else if (served.redirect) {
            socket.write(HttpsTestServer::answer(302, {}, { { "Location", "/elsewhere.tar.xz" } }));
        } else {
            socket.write(HttpsTestServer::answer(200, served.archive));
        }
    });
}

std::unique_ptr<FeedUpdater> FeedUpdaterTest::updater()
{
    FeedUpdater::Setup setup;
    // The data folder is not made by init, so in most tests the updater has to create it before it
    // can save.
    setup.settingsFile = m_home->filePath(u"data/updates.json"_s);
    setup.bundle = m_home->filePath(u"apps/Halvorn"_s);
    setup.clock = &m_clock;
    setup.network = &m_network;
    auto result = std::make_unique<FeedUpdater>(std::move(setup));
    result->setDelegate(&m_delegate);
    return result;
}

// No record file means that no launcher has run, which gives an empty list, the same as an empty
// file.
QStringList FeedUpdaterTest::starts() const
{
    QFile record(m_home->filePath(u"starts"_s));
    if (!record.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A program that cannot be opened gives empty bytes, which match no launcher, so a missing
// installation fails the comparison.
QByteArray FeedUpdaterTest::installedProgram() const
{
    QFile program(m_home->filePath(u"apps/Halvorn/bin/halvorn"_s));
    return program.open(QIODevice::ReadOnly) ? program.readAll() : QByteArray();
}

void FeedUpdaterTest::startsWhateverLiesAtItsSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << u"fifo"_s;
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("not JSON") << u"text"_s;
}

// Whatever lies at the settings path, start() must succeed and come up with the defaults: checks
// on, downloads off, and no check recorded.
void FeedUpdaterTest::startsWhateverLiesAtItsSettings()
{
    QFETCH(QString, kind);

    const QString path = m_home->filePath(u"data/updates.json"_s);
    QVERIFY(QDir().mkpath(m_home->filePath(u"data"_s)));
    if (kind == u"fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Cut off in the middle of a value that would have turned the checks off. As the checks
        // are expected to be on, a broken file must not be used in part.
        file.write("{\"automaticChecks\": fal");
    }
    // A FIFO without a writer would hold the start for ever, were it opened as a file.
    const auto updates = updater();
    QVERIFY(updates->start());
    QVERIFY(updates->automaticChecks());
    QVERIFY(!updates->automaticDownloads());
    QVERIFY(!updates->lastChecked().isValid());
}

// Of four builds the 6 must be offered: 5 is lower, 7 lies on the beta channel, and 8.1 is passed
// over although it is the highest. The archive itself is not served, since a check must offer an
// update from the feed alone.
void FeedUpdaterTest::offersTheBestBuild()
{
    Served served;
    served.feed = feed({ { "5", {}, "/a5.tar.xz" },
                         { "7", "beta", "/a7.tar.xz" },
                         { "6", {}, "/a6.tar.xz" },
                         { "8.1", {}, "/a8.tar.xz" } },
                       100, QByteArray(64, 's'));
    // Signed last, over the finished bytes; a change to the feed after this line would make the
    // updater refuse it.
    served.feedSignature = m_key.sign(served.feed).toBase64();
    serve(served);
    const auto updates = updater();
    QVERIFY(updates->start());
    QVERIFY(updates->automaticChecks());
    QVERIFY(!updates->automaticDownloads());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);
    QCOMPARE(found.first().first().toString(), u"0.6"_s);
    QVERIFY(updates->lastChecked().isValid());
    QVERIFY(QFile::exists(m_home->filePath(u"data/updates.json"_s)));
    // Readable and writable for the owner alone. Qt reports the rights of the current user as
    // flags of their own, so both pairs have to be named.
    QCOMPARE(QFile::permissions(m_home->filePath(u"data/updates.json"_s)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser);

    // Nothing newer than the running build: up to date.
    m_delegate.build = 6;
    QSignalSpy current(updates.get(), &FeedUpdater::upToDate);
    // The offer can be announced before the check has wound up, and a second check is possible
    // once canCheck says so.
    QTRY_VERIFY_WITH_TIMEOUT(updates->canCheck(), 30000);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(current.count(), 1, 30000);
}

// Each row names one fault for refuses() to build in and the exact sentence the user must get.
// Damage on the way gives one common sentence, while an archive that arrives as signed is refused
// by its particular reason.
void FeedUpdaterTest::refuses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sentence");
    const QString damaged = u"The update did not arrive intact and was not installed. Try again later."_s;
    QTest::newRow("tampered feed") << u"feed"_s << u"The update feed could not be verified."_s;
    QTest::newRow("tampered archive") << u"archive"_s << damaged;
    QTest::newRow("redirect") << u"redirect"_s << damaged;
    QTest::newRow("oversize body") << u"oversize"_s << damaged;
    // A signed update that is refused says what was refused: fetching it again gives the same.
    const auto refusal = [](const QString &what) {
        return u"The update was not installed because %1; download the latest version from brackenfold.com."_s
            .arg(what);
    };
    // The characters U+2068 and U+2069 isolate the writing direction of the quoted name from the
    // sentence around it. They are part of the expected text.
    QTest::newRow("parent name") << u"dotdot"_s
                                 << refusal(
                                        u"its entry \u201c\u2068../x\u2069\u201d lies outside its folder"_s);
    // "<home>" stands for the test's home folder.
    QTest::newRow("absolute name")
        << u"absolute"_s
        << refusal(u"its entry \u201c\u2068<home>/absolute\u2069\u201d lies outside its folder"_s);
    QTest::newRow("link out") << u"link"_s
                              << refusal(
                                     u"its link \u201c\u2068share\u2069\u201d leads outside its folder"_s);
    QTest::newRow("no program") << u"empty"_s << refusal(u"it holds no program to start (bin/halvorn)"_s);
    QTest::newRow("not newer at install")
        << u"older"_s
        << u"The update could not be installed. Halvorn keeps running the version "
           u"you have."_s;
}

void FeedUpdaterTest::refuses()
{
    QFETCH(QString, fault);
    QFETCH(QString, sentence);
    // The rows are made before init has created the home folder for them, so its path can be
    // filled in only here.
    sentence.replace(u"<home>"_s, m_home->path());

    QByteArray archive = m_goodArchive;
    // The following archives are signed as they are, so that signature and length hold and the
    // refusal has to come from looking at the entries. Those with a bad name or link also carry
    // bin/halvorn, so that a missing program cannot be the reason.
    if (fault == u"dotdot") {
        archive = tarXz({ { "bin/halvorn", "x", {}, 0755 }, { "../x", "escaped", {} } });
    } else if (fault == u"absolute") {
        archive = tarXz({ { "bin/halvorn", "x", {}, 0755 },
                          { QFile::encodeName(m_home->filePath(u"absolute"_s)), "escaped", {} } });
    } else if (fault == u"link") {
        archive
            = tarXz({ { "bin/", {}, {} }, { "bin/halvorn", "x", {}, 0755 }, { "share", {}, "../../.." } });
    } else if (fault == u"empty") {
        archive = tarXz({ { "share/", {}, {} } });
    }
    Served served;
    served.archive = archive;
    // Signature and length are taken from the archive before the next faults change what is
    // served, so the feed keeps describing the intact one.
    QByteArray signature = m_key.sign(archive);
    qint64 length = archive.size();
    if (fault == u"archive") {
        // Changes one byte in the middle. The length stays the same, so the signature alone gives
        // the change away.
        served.archive[served.archive.size() / 2] = char(served.archive[served.archive.size() / 2] ^ 0x55);
    } else if (fault == u"oversize") {
        // Sends 4096 bytes more than the feed declares, with the correct archive in front of them.
        served.archive += QByteArray(4096, 'x');
    } else if (fault == u"redirect") {
        served.redirect = true;
    }
    served.feed = feed({ { "6", {}, "/a6.tar.xz" } }, length, signature);
    served.feedSignature = m_key.sign(served.feed).toBase64();
    // Done after signing. The replacement has the same length and leaves valid XML, so only the
    // signature check can notice that the address was changed.
    if (fault == u"feed") {
        served.feed.replace("a6.tar.xz", "a9.tar.xz");
    }
    serve(served);

    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    updates->checkForUpdates();
    // A feed that fails its check ends the round before an offer is made. The other faults lie in
    // the archive or the install, so the offer has to come first and the failure follows from
    // installUpdate.
    if (fault == u"feed") {
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(found.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);
        if (fault == u"older") {
            // The running build becomes 6 between the offer and the install, so the offered 6 is
            // no longer newer. The version must be compared again at installation and not only at
            // the check.
            m_delegate.build = 6;
        }
        updates->installUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
    }
    QCOMPARE(failed.first().first().toString(), sentence);
    // After a refusal nothing may have changed: no handover, no start of either launcher, and the
    // old program byte for byte in place.
    QCOMPARE(m_delegate.handOvers, 0);
    QCOMPARE(starts(), QStringList());
    QCOMPARE(installedProgram(), launcher("old", m_home->filePath(u"starts"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"escaped"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"apps/x"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"absolute"_s)));
    // Nothing is left beside the installation.
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(m_home->filePath(u"apps"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { u"Halvorn"_s }, 10000);
}

void FeedUpdaterTest::serveUpdate(const QByteArray &archive)
{
    // Length and signature match the archive served, so both checks pass and the installation
    // itself decides the outcome.
    Served served;
    served.archive = archive;
    served.feed = feed({ { "6", {}, "/a6.tar.xz" } }, archive.size(), m_key.sign(archive));
    served.feedSignature = m_key.sign(served.feed).toBase64();
    serve(served);
}

void FeedUpdaterTest::serveFaulty(const QString &fault)
{
    // The request is ignored, so the feed and its signature file get the same faulty answer,
    // whichever is asked for first.
    m_server->setHandler([fault](QSslSocket &socket, const HttpsTestServer::Request &) {
        if (fault == u"error") {
            socket.write(HttpsTestServer::answer(503, "busy"));
        } else if (fault == u"redirect") {
            socket.write(HttpsTestServer::answer(302, {}, { { "Location", "/elsewhere.xml" } }));
        } else if (fault == u"large") {
            // One byte over the limit, the smallest body that has to be refused.
            socket.write(HttpsTestServer::answer(200, QByteArray(UpdateFeed::largestFeed + 1, 'x')));
        } else {
            // Written by hand, because this answer must carry no Content-Length. The body then
            // ends where the connection does, which is why the server disconnects; Qt still sends
            // the bytes waiting to be written before it closes.
            socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
                         + QByteArray(UpdateFeed::largestFeed + 1, 'x'));
            socket.disconnectFromHost();
        }
    });
}

QUrl FeedUpdaterTest::nowhere()
{
    // Listening for a moment makes the system pick a free port. Once closed, a connection to it is
    // refused at once, without waiting for a timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    return QUrl(u"https://127.0.0.1:%1/updates/appcast.xml"_s.arg(port));
}

void FeedUpdaterTest::saysWhatHappened_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("nothing listens")
        << u"nowhere"_s
        << u"Halvorn could not reach the update server. Check your connection and try "
           u"again."_s;
    QTest::newRow("server error")
        << u"error"_s << u"The update server did not hand out the update feed. Try again later."_s;
    QTest::newRow("feed redirected")
        << u"redirect"_s
        << u"The update server sent Halvorn to another address, which it does not "
           u"follow for updates. Try again later."_s;
    const QString tooLarge
        = u"The update feed is larger than Halvorn reads, so it was not checked. Try again later."_s;
    QTest::newRow("feed over its limit, said ahead") << u"large"_s << tooLarge;
    QTest::newRow("feed over its limit, not said ahead") << u"unsized large"_s << tooLarge;
    // Here the feed itself is in order and gets read; it is the length it declares for the archive
    // that is too large. The message has to come with the check, before a download is tried.
    QTest::newRow("offer over the download limit") << u"offer"_s
                                                   << u"Halvorn 0.6 is available, but it is larger than the "
                                                      u"200 MB Halvorn downloads by itself. Download it "
                                                      u"from brackenfold.com."_s;
}

void FeedUpdaterTest::saysWhatHappened()
{
    QFETCH(QString, fault);
    QFETCH(QString, sentence);

    if (fault == u"nowhere") {
        m_delegate.feed = nowhere();
    } else if (fault == u"offer") {
        Served served;
        // The limit is passed by one byte in the feed's declaration alone, so no archive of that
        // size has to be made.
        served.feed
            = feed({ { "6", {}, "/a6.tar.xz" } }, UpdateFeed::largestArchive + 1, QByteArray(64, 's'));
        served.feedSignature = m_key.sign(served.feed).toBase64();
        serve(served);
    } else {
        serveFaulty(fault);
    }
    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy current(updates.get(), &FeedUpdater::upToDate);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    updates->checkForUpdates();
    // Waits for the first outcome of any of the three kinds, so that an unwanted offer ends the
    // wait at once instead of using up the 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count() + current.count() + found.count(), 1, 30000);
    // When no failure was reported, value(0) gives empty text, and the comparison fails normally
    // instead of reading past the end of the list.
    QCOMPARE(failed.value(0).value(0).toString(), sentence);
    // Only a feed that was read counts as a check.
    QCOMPARE(updates->lastChecked().isValid(), fault == u"offer");
}

void FeedUpdaterTest::backsOffWhileTheFeedFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("nothing listens") << u"nowhere"_s;
    QTest::newRow("server error") << u"error"_s;
}

// Follows the automatic checks over 33 hours of the manual clock. Failures must stretch the time
// between attempts up to a limit, and one feed that is read must bring back the daily rhythm.
void FeedUpdaterTest::backsOffWhileTheFeedFails()
{
    QFETCH(QString, fault);

    // The last check that went through was two days ago, so a check is due at once.
    QVERIFY(QDir().mkpath(m_home->filePath(u"data"_s)));
    QFile settings(m_home->filePath(u"data/updates.json"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(
        QJsonDocument(QJsonObject { { u"lastCheck"_s, m_clock.now().addDays(-2).toString(Qt::ISODate) } })
            .toJson());
    settings.close();
    if (fault == u"nowhere") {
        m_delegate.feed = nowhere();
    } else {
        serveFaulty(fault);
    }
    const auto updates = updater();
    QVERIFY(updates->start());

    // Minute by minute, the seconds from the start at which a check began.
    const QDateTime begin = m_clock.now();
    QList<qint64> attempts;
    // Moves the clock on by one minute at a time. A check that became due has begun by the time
    // advance returns, which shows as canCheck being false. Its end is awaited in real time while
    // the manual clock stands still, so the answer's duration does not shift the recorded seconds.
    const auto run = [&](int minutes) {
        for (int minute = 0; minute < minutes; ++minute) {
            m_clock.advance(std::chrono::minutes(1));
            if (!updates->canCheck()) {
                attempts.append(begin.secsTo(m_clock.now()));
                QTRY_VERIFY_WITH_TIMEOUT(updates->canCheck(), 30000);
            }
        }
    };
    run(8 * 60);
    // The first attempt comes after a minute. The gaps then double from 120 seconds through 240,
    // 480 and 960 to 1920, and stay at 3600 from there on. The attempt after 25380 would be at
    // 28980, just beyond the 28800 seconds of this run.
    QCOMPARE(attempts,
             (QList<qint64> { 60, 180, 420, 900, 1860, 3780, 7380, 10980, 14580, 18180, 21780, 25380 }));

    // Once the feed is read again, the next check is a day later.
    Served served;
    // A signed feed without items offers nothing, but it can be read, and that is what ends the
    // row of failures.
    served.feed = feed({}, 0, {});
    served.feedSignature = m_key.sign(served.feed).toBase64();
    serve(served);
    m_delegate.feed = m_server->url(u"/updates/appcast.xml"_s);
    // The list is emptied but begin is kept, so the next numbers go on counting from the first
    // start. The pending attempt falls at 28980, and the one after it 86400 seconds later.
    attempts.clear();
    run(25 * 60);
    QCOMPARE(attempts, (QList<qint64> { 28980, 28980 + 24 * 3600 }));
}

void FeedUpdaterTest::installsAndRelaunchesOnce()
{
    serveUpdate(m_goodArchive);
    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);
    updates->installUpdate();
    // Ends on a start or on a failure, so that a failed installation is reported with its own
    // sentence by the next line instead of as a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!starts().isEmpty() || !failed.isEmpty(), 30000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(starts(), QStringList { u"new"_s });
    QCOMPARE(m_delegate.handOvers, 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(installedProgram(), launcher("new", m_home->filePath(u"starts"_s)));
    // The link has to arrive as a link, not as a copy of the file it points to.
    QVERIFY(QFileInfo(m_home->filePath(u"apps/Halvorn/share/inside"_s)).isSymLink());
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(m_home->filePath(u"apps"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { u"Halvorn"_s }, 10000);
    // A second start would come after the first one was recorded, so the record is read again half
    // a second later.
    QTest::qWait(500);
    QCOMPARE(starts(), QStringList { u"new"_s });
}

// Holds the main thread inside a slot while the update is unpacked. If the unpacking needed the
// main thread's event loop, share/last could not appear before the slot's deadline and
// unpackedMeanwhile would stay false.
void FeedUpdaterTest::installsWhileTheMainThreadIsBusy()
{
    // A last entry, whose arrival on disk says that all before it is unpacked.
    const QByteArray archive
        = tarXz({ { "bin/", {}, {} },
                  { "bin/halvorn", launcher("new", m_home->filePath(u"starts"_s)), {}, 0755 },
                  { "share/", {}, {} },
                  { "share/data", noise(1024 * 1024), {} },
                  { "share/last", "last", {} } });
    serveUpdate(archive);
    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    QSignalSpy steps(updates.get(), &FeedUpdater::installing);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);

    // Once the update is being installed, the main thread is kept busy until the update's last
    // entry is on disk: the installation must get there without it, and without Qt's shared pool.
    bool unpackedMeanwhile = false;
    int sharedPoolThreads = 0;
    const QString apps = m_home->filePath(u"apps"_s);
    connect(updates.get(), &FeedUpdater::installing, this, [&](const QString &step, double done) {
        // Lets through only an Installing step whose progress is negative. The download steps, and
        // the steps that carry a fraction, return at once and leave the event loop running.
        if (!step.startsWith(u"Installing"_s) || done >= 0) {
            return;
        }
        // Bounds the hold to 30 seconds, so that an installation that does wait for the main
        // thread ends in a failed check instead of a hang.
        const QDeadlineTimer deadline(30000);
        while (!unpackedMeanwhile && !deadline.hasExpired()) {
            // The staging folder lies beside the installation and its name starts with a dot, so
            // it is listed only with the Hidden flag. The new version is unpacked in its subfolder
            // new.
            const QStringList staging
                = QDir(apps).entryList({ u".halvorn-update-*"_s }, QDir::Dirs | QDir::Hidden);
            unpackedMeanwhile
                = !staging.isEmpty() && QFile::exists(apps + u'/' + staging.first() + u"/new/share/last"_s);
            // Keeps the highest number seen during the hold. A single shared thread at work in any
            // of the samples makes the later comparison with 0 fail.
            sharedPoolThreads
                = std::max(sharedPoolThreads, QThreadPool::globalInstance()->activeThreadCount());
            QThread::msleep(5);
        }
    });
    updates->installUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(!starts().isEmpty() || !failed.isEmpty(), 30000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QVERIFY2(unpackedMeanwhile, "the update was not unpacked while the main thread was busy");
    QCOMPARE(sharedPoolThreads, 0);
    QCOMPARE(starts(), QStringList { u"new"_s });
    QCOMPARE(installedProgram(), launcher("new", m_home->filePath(u"starts"_s)));
    // The window's steps: the download, then the installation, each with how far it is. Work
    // that ended while the main thread was held is taken up at once, ahead of the steps it
    // handed over meanwhile, which come right after.
    QTest::qWait(0);
    QStringList seen;
    bool partway = false;
    for (const QList<QVariant> &step : steps) {
        // Steps repeat with growing progress, so each text is kept once, in the order of its first
        // appearance.
        if (!seen.contains(step.at(0).toString())) {
            seen.append(step.at(0).toString());
        }
        // At least one step must lie strictly between 0 and 1. A negative value, 0 and 1 do not
        // count, so progress that just jumps from start to end is not enough.
        partway = partway || (step.at(1).toDouble() > 0 && step.at(1).toDouble() < 1);
    }
    QCOMPARE(seen, (QStringList { u"Downloading Halvorn 0.6…"_s, u"Installing Halvorn 0.6…"_s }));
    QVERIFY(partway);
}

QTEST_GUILESS_MAIN(FeedUpdaterTest)
#include "FeedUpdaterTest.moc"
