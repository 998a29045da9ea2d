// The update window on a virtual X server with a window manager: an update offered by a loopback
// feed, "Install and Relaunch" clicked with the pointer, the installation's progress shown, the
// installation swapped and its new program started.
#include "ui/updates/UpdateWindow.h"

#include "services/updates/FeedUpdater.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/UpdateFixtures.h"
#include "support/XPointer.h"
#include "support/XTools.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace UpdateFixtures;

// The one test runs once for each row of its data function, in the light and the dark scheme, and
// builds its own server, home folder, key and updater each time, so neither run depends on what
// the other installed.
class UpdateWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installAndRelaunchClicked_data();
    void installAndRelaunchClicked();

private:
    // The screen and the window's own drawing, to look at, when HALVORN_RENDER_DIR names a folder.
    static void capture(QWidget &window, const QString &name);
};

void UpdateWindowX11Test::capture(QWidget &window, const QString &name)
{
    const QString shots = qEnvironmentVariable("HALVORN_RENDER_DIR");
    // With the variable unset or empty nothing is written, so the test needs no image tool in an
    // ordinary run.
    if (!shots.isEmpty()) {
        // The root window holds what the X server shows, while grab() below renders the widget
        // alone. For the name "offer-dark" the two files are update-window-x11-offer-dark.png and
        // update-window-offer-dark.png.
        XTools::run(u"import"_s, { u"-window"_s, u"root"_s, shots + u"/update-window-x11-"_s + name + u".png"_s });
        window.grab().save(shots + u"/update-window-"_s + name + u".png"_s);
    }
}

void UpdateWindowX11Test::installAndRelaunchClicked_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void UpdateWindowX11Test::installAndRelaunchClicked()
{
    QFETCH(bool, dark);
    // The palette belongs to the whole application, so each run sets its own before the window is
    // built.
    qApp->setPalette(Theme::palette(dark ? ColorScheme::dark : ColorScheme::light));
    const QString look = dark ? u"dark"_s : u"light"_s;
    HttpsTestServer server;
    QVERIFY(server.isListening());
    QTemporaryDir home;
    const QString record = home.filePath(u"starts"_s);
    const QString bundle = home.filePath(u"apps/Halvorn"_s);
    QVERIFY(QDir().mkpath(bundle + u"/bin"_s));
    QFile program(bundle + u"/bin/halvorn"_s);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(launcher("old", record));
    // Closing flushes the buffered script to disk, where it must be whole before anything can
    // start it.
    program.close();
    QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // One key signs both the archive and the feed, and its public half goes to the delegate below.
    const SigningKey key;
    const QByteArray archive
        = tarXz({ { "bin/", {}, {} }, { "bin/halvorn", launcher("new", record), {}, 0755 }, { "lib/", {}, {} } });
    // The length and the signature are taken from the finished archive, so the archive has to be
    // built first. The 0.9 given here is the version the window names while installing.
    const QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:h=\""
        + QByteArray(UpdateFeed::xmlNamespace.data(), UpdateFeed::xmlNamespace.size())
        + "\"><channel><item><h:version>9</h:version><h:shortVersionString>0.9</h:shortVersionString>"
          "<enclosure url=\""
        + server.url(u"/Halvorn-0.9.tar.xz"_s).toEncoded() + "\" length=\"" + QByteArray::number(archive.size())
        + "\" h:edSignature=\"" + key.sign(archive).toBase64() + "\"/></item></channel></rss>";
    // The signature covers the feed's exact bytes: a change to the feed after this line would no
    // longer match it.
    const QByteArray feedSignature = key.sign(feed).toBase64();
    // The handler holds the feed, its signature and the archive by reference, so they must stay
    // alive and unchanged while requests are answered.
    server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &request) {
        if (request.path == "/updates/appcast.xml") {
            socket.write(HttpsTestServer::answer(200, feed));
        } else if (request.path == "/updates/appcast.xml.sig") {
            socket.write(HttpsTestServer::answer(200, feedSignature));
        } else {
            // Any other path gets the archive, the enclosure's address among them.
            socket.write(HttpsTestServer::answer(200, archive));
        }
    });

    Delegate delegate;
    delegate.feed = server.url(u"/updates/appcast.xml"_s);
    delegate.key = key.publicKey();
    ManualClock clock;
    QNetworkAccessManager network;
    FeedUpdater::Setup setup;
    setup.settingsFile = home.filePath(u"data/updates.json"_s);
    setup.bundle = bundle;
    // The clock and the network manager are passed as pointers. Declared before the updater, they
    // are destroyed after it.
    setup.clock = &clock;
    setup.network = &network;
    FeedUpdater updater(std::move(setup));
    updater.setDelegate(&delegate);
    QVERIFY(updater.start());
    UpdateWindow window(updater);

    updater.checkForUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 30000);
    QCOMPARE(window.message()->text(), u"A new version of Halvorn is available."_s);
    // isVisible() is only Qt's own state. The pointer needs a window that the X server knows, so
    // it is looked up there by its title too.
    QTRY_VERIFY_WITH_TIMEOUT(!XTools::windowNamed(u"Software Update"_s).isEmpty(), 30000);
    QTest::qWait(300);
    capture(window, u"offer-"_s + look);
    XPointer::click(*window.installButton());

    QTRY_COMPARE_WITH_TIMEOUT(QFile::exists(record), true, 30000);
    // The file can exist before its text is written, so it is read anew at each try. A failed open
    // gives empty text and the wait goes on.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8([&] {
                                  QFile file(record);
                                  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                              }()),
                              u"new\n"_s, 30000);
    QCOMPARE(delegate.handOvers, 1);
    // The window stayed to show how far the installation went.
    QVERIFY(window.isVisible());
    QVERIFY(window.progressBar()->isVisible());
    QCOMPARE(window.message()->text(), u"Installing Halvorn 0.9…"_s);
    capture(window, u"installing-"_s + look);
    QFile installed(bundle + u"/bin/halvorn"_s);
    QVERIFY(installed.open(QIODevice::ReadOnly));
    // The path is the one the old program was written to, so equal bytes here show that the bundle
    // was replaced in place.
    QCOMPARE(installed.readAll(), launcher("new", record));
}

QTEST_MAIN(UpdateWindowX11Test)
#include "UpdateWindowX11Test.moc"
