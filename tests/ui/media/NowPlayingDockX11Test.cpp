// The now-playing tiles in the whole program on a virtual X server with a window manager and a
// session bus of their own, with a player of the test's on that bus: the transport symbols
// drawn on a tile reach the player, and a source remembered from another desktop is followed as
// the one that exists here.

#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/dock/DockMetrics.h"
#include "support/FakeMprisPlayer.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::windowNamed;

// Runs xdotool while this thread goes on serving the test's player: a dock that reads the player
// meanwhile gets its answer instead of passing the player over, which a blocking run would cause.
void xdotoolServing(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, arguments);
    if (!QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 20000)) {
        qWarning() << "xdotool" << arguments << "did not finish";
    }
}

void nowPlayingClick(const QPoint &at, const QRect &dock, const FakeMprisPlayer &player)
{
    // Moved there first, and pressed only once the tile has grown under the pointer: two grabs of
    // the dock a moment apart agree. On a busy machine the growth takes longer than any fixed wait.
    xdotoolServing({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) });
    QImage before;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        QTest::qWait(200);
        const QImage now = QGuiApplication::primaryScreen()
                               ->grabWindow(0, dock.x(), dock.y(), dock.width(), dock.height())
                               .toImage();
        if (!before.isNull() && now == before)
            break;
        before = now;
    }
    // A command that comes while the dock reads the player is dropped, as a user's would be; it
    // reads every two seconds, so the press follows a reading just answered.
    const int readings = player.readings;
    if (!QTest::qWaitFor([&] { return player.readings > readings; }, 20000)) {
        qWarning() << "the dock stopped reading the player";
    }
    xdotoolServing({ u"click"_s, u"1"_s });
}

// Presses a transport symbol until the player hears `call`: a press that lands while the dock
// reads the player is dropped by design, and a user would simply press again.
bool pressUntilCalled(const QPoint &at, const QRect &dock, const FakeMprisPlayer &player, const QString &call)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        nowPlayingClick(at, dock, player);
        if (QTest::qWaitFor([&] { return player.calls.contains(call); }, 5000)) {
            return true;
        }
    }
    return false;
}

} // namespace

class NowPlayingDockX11Test : public QObject
{
    Q_OBJECT

    QString configPath(const QTemporaryDir &home) const
    {
        return home.filePath(u"data/Halvorn/config.json"_s);
    }

    // A dock at the left of the bottom edge with one widget of the kind.
    static DockConfiguration oneTile(const QString &kind, const QString &remembered)
    {
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.rememberedMediaSource = remembered;
        configuration.profiles[0].widgets = { DockWidget { QUuid::createUuid(), kind, {}, {} } };
        return configuration;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server"); }

    // Previous, play/pause and next on the tile act on the player; the tile's artwork still
    // opens the panel.
    void transportSymbolsReachThePlayer()
    {
        FakeMprisPlayer player(u"halvornfake"_s);
        QVERIFY(player.isRegistered());
        player.setTrack(u"Song"_s, u"Artist"_s, u"Album"_s, 215'000'000);
        QTemporaryDir home;
        const QProcessEnvironment env = temporaryHomeEnvironment(home.path());
        QVERIFY(!env.isEmpty());
        Persistence::save(oneTile(u"nowPlayingExpanded"_s, u"system"_s), configPath(home));

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        const QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());
        // The dock follows the player it remembered.
        QTRY_VERIFY_WITH_TIMEOUT(player.readings > 0, 20000);
        QTest::qWait(500);

        // The transport symbols stand at the right of the tile's content, 9 points apart.
        const double small = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::micro));
        const double large = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
        const double right
            = DockMetrics::rowPadding + Catalog::find(u"nowPlayingExpanded"_s).width - DockMetrics::tileInset;
        const int y = dock.top() + int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2);
        const QPoint next(dock.left() + int(right - small / 2), y);
        const QPoint play(dock.left() + int(right - small - 9 - large / 2), y);
        const QPoint previous(dock.left() + int(right - small - 9 - large - 9 - small / 2), y);
        const QString panel = Catalog::find(u"nowPlayingExpanded"_s).name;

        QVERIFY(pressUntilCalled(next, dock, player, u"Next"_s));
        QVERIFY(pressUntilCalled(play, dock, player, u"PlayPause"_s));
        QVERIFY(pressUntilCalled(previous, dock, player, u"Previous"_s));
        // The presses were the controls': no panel opened.
        QTest::qWait(700);
        QVERIFY(windowNamed(panel).isEmpty());
        const qsizetype controlCalls = player.calls.size();

        nowPlayingClick(QPoint(dock.left() + int(DockMetrics::rowPadding + DockMetrics::tileInset + 20), y),
                        dock, player);
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(panel).isEmpty(), 20000);
        // The artwork opens the panel and sends the player nothing.
        QCOMPARE(player.calls.size(), controlCalls);
    }

    // A configuration that remembers Safari loads, and the dock follows Chrome instead, which it
    // remembers from then on.
    void aSourceOfAnotherDesktopIsFollowedAsItsStandIn()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = temporaryHomeEnvironment(home.path());
        QVERIFY(!env.isEmpty());
        Persistence::save(oneTile(u"nowPlayingYouTubeVideo"_s, u"safari"_s), configPath(home));

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QVERIFY(!RunningDock::settledWindow().isEmpty());
        const auto remembered = [&] {
            return QJsonDocument::fromJson(readFile(configPath(home)))
                .object()
                .value(u"rememberedMediaSource"_s)
                .toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(remembered(), u"chrome"_s, 30000);
    }
};

QTEST_MAIN(NowPlayingDockX11Test)
#include "NowPlayingDockX11Test.moc"
