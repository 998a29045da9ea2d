#include "platform/dbus/MprisBus.h"
#include "services/media/MediaService.h"
#include "support/ManualClock.h"
#include "support/ProcessSignal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A player of its own process on the test's session bus, which the test can freeze as a hung
// program freezes: stopped, it never answers.
class PlayerProcess
{
public:
    explicit PlayerProcess(const QString &name)
        : m_busName(u"org.mpris.MediaPlayer2."_s + name)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FAKE_MPRIS_PLAYER), { name, u"Playing"_s });
    }
    ~PlayerProcess()
    {
        signalProcess(m_process.processId(), SIGCONT);
        m_process.kill();
        m_process.waitForFinished();
    }

    // Once its name is on the bus.
    bool isReady() const
    {
        return QTest::qWaitFor(
            [this] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(m_busName).value();
            },
            10000);
    }
    // Once the player says it plays `title`: it takes the line in its own time.
    bool play(const QString &title)
    {
        m_process.write("track " + title.toUtf8() + "|Artist|Album|200\n");
        m_process.waitForBytesWritten();
        return QTest::qWaitFor([&] { return shownTitle() == title; }, 10000);
    }
    void freeze() { signalProcess(m_process.processId(), SIGSTOP); }
    void thaw() { signalProcess(m_process.processId(), SIGCONT); }

private:
    QString shownTitle() const
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(m_busName, u"/org/mpris/MediaPlayer2"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        ask << u"org.mpris.MediaPlayer2.Player"_s << u"Metadata"_s;
        const QDBusMessage answer = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
            return {};
        }
        const QDBusArgument metadata
            = answer.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
        QVariantMap fields;
        metadata >> fields;
        return fields.value(u"xesam:title"_s).toString();
    }

private:
    QString m_busName;
    QProcess m_process;
};

} // namespace

// The now-playing service against players that hang, each a real process on a private session
// bus, stopped with SIGSTOP.
class MediaPlayersLiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first player by name hangs; the one after it still shows, well before the hung one's
    // time allowed for a command would have run out.
    void aHungPlayerDoesNotBlankNowPlaying()
    {
        PlayerProcess browser(u"chromium.instance41"_s);
        PlayerProcess music(u"spotify"_s);
        QVERIFY(browser.isReady() && music.isReady());
        QVERIFY(music.play(u"Still Playing"_s));
        browser.freeze();

        ManualClock clock;
        MprisBus bus;
        MediaService media(clock, &bus);
        media.setNeeded(true);
        media.connectTo(MediaSource::system);
        QTRY_VERIFY_WITH_TIMEOUT(!media.isLoading(), 8000);
        QCOMPARE(media.snapshot().title, u"Still Playing"_s);
        QCOMPARE(media.error(), QString());
    }

    // A player that hung and goes on announces nothing: the beat's readings find it again.
    void aPlayerThatHungShowsAgainOnceItAnswers()
    {
        PlayerProcess music(u"spotify"_s);
        QVERIFY(music.isReady());
        QVERIFY(music.play(u"Back Again"_s));
        music.freeze();

        ManualClock clock;
        MprisBus bus;
        MediaService media(clock, &bus);
        media.setNeeded(true);
        media.connectTo(MediaSource::system);
        QTRY_VERIFY_WITH_TIMEOUT(!media.isLoading(), 8000);
        QVERIFY(media.snapshot().title != u"Back Again"_s);

        music.thaw();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                media.poll();
                return media.snapshot().title == u"Back Again"_s;
            }(),
            8000);
    }

    // Going away while a call to a hung player is under way takes no time-out.
    void quittingDoesNotWaitForAHungPlayer()
    {
        PlayerProcess music(u"spotify"_s);
        QVERIFY(music.isReady());
        music.freeze();

        ManualClock clock;
        MprisBus bus;
        auto media = std::make_unique<MediaService>(clock, &bus);
        media->setNeeded(true);
        media->connectTo(MediaSource::spotify);
        QVERIFY(media->isLoading());
        // Time for the worker to reach the call the player never answers.
        QTest::qWait(500);
        QVERIFY(media->isLoading());

        QElapsedTimer quitting;
        quitting.start();
        media.reset();
        QVERIFY2(quitting.elapsed() < MediaService::scriptTimeout.count() * 1000 / 2,
                 qPrintable(QString::number(quitting.elapsed())));
    }
};

QTEST_GUILESS_MAIN(MediaPlayersLiveTest)
#include "MediaPlayersLiveTest.moc"
