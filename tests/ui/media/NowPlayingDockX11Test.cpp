// The now-playing tiles in the whole program on a virtual X server with a window manager and a
// session bus of their own, with a player of the test's on that bus: the transport symbols
// drawn on a tile only show the player (a press on them opens the panel), and a source
// remembered from another desktop is followed as the one that exists here.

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

void nowPlayingClick(const QPoint &at, const QRect &dock)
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
    xdotoolServing({ u"click"_s, u"1"_s });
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

    // The tile's transport symbols show the player and control nothing: a press on one opens
    // the panel, where the player is controlled, and sends the player nothing.
    void transportSymbolsOpenThePanel()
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

        // The play symbol stands second from the right of the tile's content, 9 points from the
        // next symbol.
        const double small = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::micro));
        const double large = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
        const double right
            = DockMetrics::rowPadding + Catalog::find(u"nowPlayingExpanded"_s).width - DockMetrics::tileInset;
        const int y = dock.top() + int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2);
        const QPoint play(dock.left() + int(right - small - 9 - large / 2), y);
        const QString panel = Catalog::find(u"nowPlayingExpanded"_s).name;

        nowPlayingClick(play, dock);
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(panel).isEmpty(), 20000);
        QTest::qWait(500);
        QVERIFY2(player.calls.isEmpty(), qPrintable(player.calls.join(u", "_s)));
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
