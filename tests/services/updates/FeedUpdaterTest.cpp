#include "services/updates/FeedUpdater.h"

#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/UpdateFixtures.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;


// The updater against a loopback HTTPS feed signed with a key made for the run, replacing a
// fixture installation whose launcher records each start.
class FeedUpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void offersTheBestBuild();
    void refuses_data();
    void refuses();
    void installsAndRelaunchesOnce();

private:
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
    std::unique_ptr<FeedUpdater> updater();
    QStringList starts() const;
    QByteArray installedProgram() const;

    SigningKey m_key;
    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    QNetworkAccessManager m_network;
    ManualClock m_clock;
    Delegate m_delegate;
    QByteArray m_goodArchive;
};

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
    m_delegate = Delegate();
    m_delegate.feed = m_server->url(u"/updates/appcast.xml"_s);
    m_delegate.key = m_key.publicKey();
    m_goodArchive = tarXz({ { "bin/", {}, {} },
                            { "bin/halvorn", launcher("new", m_home->filePath(u"starts"_s)), {}, 0755 },
                            { "share/", {}, {} },
                            { "share/halvorn.txt", "six", {} },
                            { "share/inside", {}, "halvorn.txt" } });
}

QByteArray FeedUpdaterTest::feed(const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &items, qint64 length,
                                 const QByteArray &signature) const
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:h=\""
        + QByteArray(UpdateFeed::xmlNamespace.data(), UpdateFeed::xmlNamespace.size()) + "\"><channel>";
    for (const auto &[build, channel, path] : items) {
        xml += "<item><h:version>" + build + "</h:version><h:shortVersionString>0." + build
            + "</h:shortVersionString>";
        if (!channel.isEmpty()) {
            xml += "<h:channel>" + channel + "</h:channel>";
        }
        xml += "<enclosure url=\"" + m_server->url(QString::fromLatin1(path)).toEncoded() + "\" length=\""
            + QByteArray::number(length) + "\" h:edSignature=\"" + signature.toBase64() + "\"/></item>";
    }
    return xml + "</channel></rss>";
}

void FeedUpdaterTest::serve(const Served &served)
{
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
    setup.settingsFile = m_home->filePath(u"data/updates.json"_s);
    setup.bundle = m_home->filePath(u"apps/Halvorn"_s);
    setup.clock = &m_clock;
    setup.network = &m_network;
    auto result = std::make_unique<FeedUpdater>(std::move(setup));
    result->setDelegate(&m_delegate);
    return result;
}

QStringList FeedUpdaterTest::starts() const
{
    QFile record(m_home->filePath(u"starts"_s));
    if (!record.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray FeedUpdaterTest::installedProgram() const
{
    QFile program(m_home->filePath(u"apps/Halvorn/bin/halvorn"_s));
    return program.open(QIODevice::ReadOnly) ? program.readAll() : QByteArray();
}

void FeedUpdaterTest::offersTheBestBuild()
{
    Served served;
    served.feed = feed({ { "5", {}, "/a5.tar.xz" }, { "7", "beta", "/a7.tar.xz" }, { "6", {}, "/a6.tar.xz" },
                         { "8.1", {}, "/a8.tar.xz" } },
                       100, QByteArray(64, 's'));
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
    QCOMPARE(QFile::permissions(m_home->filePath(u"data/updates.json"_s)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // Nothing newer than the running build: up to date.
    m_delegate.build = 6;
    QSignalSpy current(updates.get(), &FeedUpdater::upToDate);
    QTRY_VERIFY_WITH_TIMEOUT(updates->canCheck(), 30000);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(current.count(), 1, 30000);
}

void FeedUpdaterTest::refuses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sentence");
    const QString damaged = u"The update did not arrive intact and was not installed. Try again later."_s;
    QTest::newRow("tampered feed") << u"feed"_s << u"The update feed could not be verified."_s;
    QTest::newRow("tampered archive") << u"archive"_s << damaged;
    QTest::newRow("redirect") << u"redirect"_s << damaged;
    QTest::newRow("oversize body") << u"oversize"_s << damaged;
    QTest::newRow("parent name") << u"dotdot"_s << damaged;
    QTest::newRow("absolute name") << u"absolute"_s << damaged;
    QTest::newRow("link out") << u"link"_s << damaged;
    QTest::newRow("no program") << u"empty"_s << damaged;
    QTest::newRow("not newer at install") << u"older"_s
                                          << u"The update could not be installed. Halvorn keeps running the version "
                                             u"you have."_s;
}

void FeedUpdaterTest::refuses()
{
    QFETCH(QString, fault);
    QFETCH(QString, sentence);

    QByteArray archive = m_goodArchive;
    if (fault == u"dotdot") {
        archive = tarXz({ { "bin/halvorn", "x", {}, 0755 }, { "../x", "escaped", {} } });
    } else if (fault == u"absolute") {
        archive = tarXz({ { "bin/halvorn", "x", {}, 0755 },
                          { QFile::encodeName(m_home->filePath(u"absolute"_s)), "escaped", {} } });
    } else if (fault == u"link") {
        archive = tarXz({ { "bin/", {}, {} }, { "bin/halvorn", "x", {}, 0755 }, { "share", {}, "../../.." } });
    } else if (fault == u"empty") {
        archive = tarXz({ { "share/", {}, {} } });
    }
    Served served;
    served.archive = archive;
    QByteArray signature = m_key.sign(archive);
    qint64 length = archive.size();
    if (fault == u"archive") {
        served.archive[served.archive.size() / 2] = char(served.archive[served.archive.size() / 2] ^ 0x55);
    } else if (fault == u"oversize") {
        served.archive += QByteArray(4096, 'x');
    } else if (fault == u"redirect") {
        served.redirect = true;
    }
    served.feed = feed({ { "6", {}, "/a6.tar.xz" } }, length, signature);
    served.feedSignature = m_key.sign(served.feed).toBase64();
    if (fault == u"feed") {
        served.feed.replace("a6.tar.xz", "a9.tar.xz");
    }
    serve(served);

    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    updates->checkForUpdates();
    if (fault == u"feed") {
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(found.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);
        if (fault == u"older") {
            m_delegate.build = 6;
        }
        updates->installUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
    }
    QCOMPARE(failed.first().first().toString(), sentence);
    QCOMPARE(m_delegate.handOvers, 0);
    QCOMPARE(starts(), QStringList());
    QCOMPARE(installedProgram(), launcher("old", m_home->filePath(u"starts"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"escaped"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"apps/x"_s)));
    QVERIFY(!QFile::exists(m_home->filePath(u"absolute"_s)));
    // Nothing is left beside the installation.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_home->filePath(u"apps"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                              QStringList { u"Halvorn"_s }, 10000);
}

void FeedUpdaterTest::installsAndRelaunchesOnce()
{
    Served served;
    served.archive = m_goodArchive;
    served.feed = feed({ { "6", {}, "/a6.tar.xz" } }, m_goodArchive.size(), m_key.sign(m_goodArchive));
    served.feedSignature = m_key.sign(served.feed).toBase64();
    serve(served);
    const auto updates = updater();
    QVERIFY(updates->start());
    QSignalSpy found(updates.get(), &FeedUpdater::updateFound);
    QSignalSpy failed(updates.get(), &FeedUpdater::failed);
    updates->checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 30000);
    updates->installUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(!starts().isEmpty() || !failed.isEmpty(), 30000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(starts(), QStringList { u"new"_s });
    QCOMPARE(m_delegate.handOvers, 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(installedProgram(), launcher("new", m_home->filePath(u"starts"_s)));
    QVERIFY(QFileInfo(m_home->filePath(u"apps/Halvorn/share/inside"_s)).isSymLink());
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_home->filePath(u"apps"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                              QStringList { u"Halvorn"_s }, 10000);
    QTest::qWait(500);
    QCOMPARE(starts(), QStringList { u"new"_s });
}

QTEST_GUILESS_MAIN(FeedUpdaterTest)
#include "FeedUpdaterTest.moc"
