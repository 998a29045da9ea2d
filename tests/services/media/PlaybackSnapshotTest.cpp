#include "services/media/PlaybackSnapshot.h"

#include "model/common/DomainError.h"
#include "services/media/MediaSource.h"

#include <QDBusObjectPath>
#include <QTest>
#include <limits>

namespace {

// The "now" of the tests. Snapshots are stamped relative to it and positions are asked for at it,
// so the results do not depend on when the tests run.
const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const double snapshotNaN = std::numeric_limits<double>::quiet_NaN();
const double snapshotInfinity = std::numeric_limits<double>::infinity();

// Builds a snapshot whose stamp lies the given number of seconds before base; a negative number
// puts the stamp after base, as if the clock had gone back. The values are stored unchecked, so
// rows can hold a negative or NaN elapsed time and leave it to position() to cope.
PlaybackSnapshot reading(double elapsed, double duration, bool playing, int stampedSecondsBefore)
{
    PlaybackSnapshot snapshot = PlaybackSnapshot::idle(base.addSecs(-stampedSecondsBefore));
    snapshot.elapsed = elapsed;
    snapshot.duration = duration;
    snapshot.playing = playing;
    return snapshot;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name. Renaming a test
// without its _data slot leaves its QFETCH calls with no table to read from.
class PlaybackSnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sources_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("browser");
        // The system source belongs to no single application, so its bundle identifier is empty,
        // yet sources() still requires it not to be null.
        QTest::newRow("system") << "system"
                                << "System Now Playing"
                                << "" << false;
        QTest::newRow("music") << "music"
                               << "Apple Music"
                               << "com.apple.Music" << false;
        QTest::newRow("spotify") << "spotify"
                                 << "Spotify"
                                 << "com.spotify.client" << false;
        QTest::newRow("safari") << "safari"
                                << "Safari · YouTube"
                                << "com.apple.Safari" << true;
        QTest::newRow("chrome") << "chrome"
                                << "Chrome/Chromium · YouTube"
                                << "com.google.Chrome" << true;
        QTest::newRow("brave") << "brave"
                               << "Brave · YouTube"
                               << "com.brave.Browser" << true;
        QTest::newRow("arc") << "arc"
                             << "Arc · YouTube"
                             << "company.thebrowser.Browser" << true;
        QTest::newRow("dia") << "dia"
                             << "Dia · YouTube"
                             << "company.thebrowser.dia" << true;
    }

    void sources()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        QFETCH(QString, bundle);
        QFETCH(bool, browser);
        const std::optional<MediaSource> source = mediaSourceFromString(raw);
        // Has to come before the dereferences below: on failure QVERIFY leaves the slot, so an
        // empty optional is not read.
        QVERIFY(source);
        // The name must survive the round trip, since parsing and printing have to agree on one
        // spelling.
        QCOMPARE(toString(*source), raw);
        QCOMPARE(MediaSources::title(*source), title);
        QCOMPARE(MediaSources::bundleIdentifier(*source), bundle);
        // QCOMPARE treats a null and an empty QString as equal, so the comparison above cannot
        // tell them apart for the "system" row; this check does.
        QVERIFY(!MediaSources::bundleIdentifier(*source).isNull());
        QCOMPARE(MediaSources::isBrowser(*source), browser);
        // The middle dot between the browser and YouTube, with a space on each side.
        QCOMPARE(title.contains(QStringLiteral(" \u00b7 ")), browser);
    }

    void sourcesInPickerOrder()
    {
        QStringList names;
        for (const MediaSource source : allMediaSources()) {
            names.append(toString(source));
        }
        // Order counts here: the lists are compared element by element, so moving a source fails
        // the test just as removing one does.
        QCOMPARE(names,
                 QStringList({ "system", "music", "spotify", "safari", "chrome", "brave", "arc", "dia" }));
        // Offered are those with a player here; each of the others stands for one of them.
        QStringList offered;
        QStringList standIns;
        for (const MediaSource source : offeredMediaSources()) {
            offered.append(toString(source));
        }
        for (const MediaSource source : allMediaSources()) {
            standIns.append(toString(MediaSources::here(source)));
        }
        QCOMPARE(offered, QStringList({ "system", "spotify", "chrome", "brave" }));
        // Read against the names above, position by position: music falls back to system, while
        // safari, arc and dia fall back to chrome. The four offered sources map to themselves.
        QCOMPARE(
            standIns,
            QStringList({ "system", "system", "spotify", "chrome", "chrome", "brave", "chrome", "chrome" }));
    }

    void onlyExactNamesParse_data()
    {
        QTest::addColumn<QString>("raw");
        // Parsing neither folds case nor trims: "Spotify", " music" and "arc " are refused
        // although each is one step away from a valid name.
        QTest::newRow("capital") << "Spotify";
        QTest::newRow("leading space") << " music";
        QTest::newRow("trailing space") << "arc ";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "firefox";
    }

    void onlyExactNamesParse()
    {
        QFETCH(QString, raw);
        QVERIFY(!mediaSourceFromString(raw));
    }

    void position_data()
    {
        QTest::addColumn<PlaybackSnapshot>("snapshot");
        QTest::addColumn<double>("expected");
        QTest::newRow("paused stays") << reading(30, 200, false, 10) << 30.0;
        // Stamped 10 s before base while playing, so 30 + 10 = 40. The paused row above has the
        // same stamp and stays at 30.
        QTest::newRow("playing advances") << reading(30, 200, true, 10) << 40.0;
        // 30 + 500 would be 530, which is cut to the duration of 200.
        QTest::newRow("held to the duration") << reading(30, 200, true, 500) << 200.0;
        // The stamp lies 10 s after base, so the time passed is -10 s. It counts as zero;
        // otherwise the position would drop to 20.
        QTest::newRow("a clock behind never goes back") << reading(30, 200, true, -10) << 30.0;
        // Without a positive, finite duration there is no end to hold the position to, so it stays
        // at the elapsed time even while playing.
        QTest::newRow("no timeline, no advance") << reading(30, 0, true, 10) << 30.0;
        QTest::newRow("endless timeline, no advance") << reading(30, snapshotInfinity, true, 10) << 30.0;
        QTest::newRow("negative elapsed") << reading(-5, 200, false, 0) << 0.0;
        // NaN compares false with everything, so a plain lower and upper bound could let it
        // through; the expected result is 0.
        QTest::newRow("elapsed not a number") << reading(snapshotNaN, 200, false, 0) << 0.0;
        QTest::newRow("past the end shows the end") << reading(250, 200, false, 0) << 200.0;
    }

    void position()
    {
        QFETCH(PlaybackSnapshot, snapshot);
        QFETCH(double, expected);
        QCOMPARE(snapshot.position(base), expected);
    }

    void systemReading_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("player");
        QTest::addColumn<PlaybackSnapshot>("expected");

        // The result when the player reports nothing usable. The later expectations start as
        // copies of it and change just the fields their row should fill in.
        PlaybackSnapshot nothing = PlaybackSnapshot::idle(base);
        nothing.source = "System media";
        QTest::newRow("empty") << QVariantMap() << "" << nothing;

        const QVariantMap metadata { { "xesam:title", "Blue in Green" },
                                     { "xesam:artist", QStringList { "Miles Davis", "Bill Evans" } },
                                     { "xesam:album", "Kind of Blue" },
                                     { "mpris:length", QVariant::fromValue(qint64(337'000'000)) },
                                     { "mpris:trackid", "/track/7" },
                                     { "mpris:artUrl", "https://i.scdn.co/image/ab67" } };
        PlaybackSnapshot full = nothing;
        full.title = "Blue in Green";
        full.artist = "Miles Davis, Bill Evans";
        full.album = "Kind of Blue";
        full.duration = 337;
        full.elapsed = 12.5;
        full.playing = true;
        full.artworkURL = QUrl("https://i.scdn.co/image/ab67");
        // The source is the last part of the player's bus name; with no player name it is "System
        // media", as in the first row.
        full.source = "spotify";
        QTest::newRow("a playing track")
            << QVariantMap { { "Metadata", metadata },
                             { "PlaybackStatus", "Playing" },
                             { "Position", QVariant::fromValue(qint64(12'500'000)) },
                             { "Rate", 1.0 } }
            << "org.mpris.MediaPlayer2.spotify" << full;

        PlaybackSnapshot paused = full;
        paused.playing = false;
        // Playing needs both the status "Playing" and a rate other than zero. This row fails on
        // the status, the next one on the rate, and both expect the same snapshot.
        QTest::newRow("paused keeps its rate")
            << QVariantMap { { "Metadata", metadata },
                             { "PlaybackStatus", "Paused" },
                             { "Position", QVariant::fromValue(qint64(12'500'000)) },
                             { "Rate", 1.0 } }
            << "org.mpris.MediaPlayer2.spotify" << paused;
        QTest::newRow("playing at rate 0")
            << QVariantMap { { "Metadata", metadata },
                             { "PlaybackStatus", "Playing" },
                             { "Position", QVariant::fromValue(qint64(12'500'000)) },
                             { "Rate", 0 } }
            << "org.mpris.MediaPlayer2.spotify" << paused;

        // Each bad value is dropped alone: the numeric album, the negative length and the Position
        // given as text leave their fields as in the empty reading, while artist, status and rate
        // still count. The whole number 1 serves as a rate as well as 1.0 does.
        PlaybackSnapshot odd = nothing;
        odd.title = "";
        odd.artist = "Solo";
        odd.playing = true;
        odd.source = "vlc";
        QTest::newRow("odd values fall back field by field")
            << QVariantMap { { "Metadata",
                               QVariantMap { { "xesam:title", "" },
                                             { "xesam:artist", "Solo" },
                                             { "xesam:album", 12 },
                                             { "mpris:length", -4 },
                                             { "mpris:artUrl", "" } } },
                             { "PlaybackStatus", "Playing" },
                             { "Position", "12" },
                             { "Rate", 1 } }
            << "org.mpris.MediaPlayer2.vlc" << odd;
        PlaybackSnapshot endless = nothing;
        QTest::newRow("an endless length")
            << QVariantMap { { "Metadata", QVariantMap { { "mpris:length", snapshotInfinity } } } } << ""
            << endless;
    }

    void systemReading()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, player);
        QFETCH(PlaybackSnapshot, expected);
        // The time passed in becomes part of the snapshot and of its equality, so it must be the
        // same base the expected snapshots were built with.
        QCOMPARE(PlaybackSnapshot::system(properties, player, base), expected);
    }

    void seek_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected");
        QTest::newRow("below zero") << -3.0 << 100.0 << 0.0;
        QTest::newRow("past the end") << 150.0 << 100.0 << 100.0;
        // A target within 0 to the duration comes back unchanged; the rows above are moved to the
        // nearer end, -3 to 0 and 150 to 100.
        QTest::newRow("inside") << 42.5 << 100.0 << 42.5;
    }

    void seek()
    {
        QFETCH(double, target);
        QFETCH(double, duration);
        QFETCH(double, expected);
        QCOMPARE(PlaybackSnapshot::seek(target, duration), expected);
    }

    void seekWithoutTimeline_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("duration");
        QTest::newRow("no duration") << 50.0 << 0.0;
        QTest::newRow("negative duration") << 50.0 << -1.0;
        QTest::newRow("endless duration") << 50.0 << snapshotInfinity;
        // The target must be finite as well: an endless one is refused rather than cut to the
        // duration of 100, unlike the 150 in seek_data().
        QTest::newRow("endless target") << snapshotInfinity << 100.0;
        QTest::newRow("target not a number") << snapshotNaN << 100.0;
    }

    void seekWithoutTimeline()
    {
        QFETCH(double, target);
        QFETCH(double, duration);
        try {
            PlaybackSnapshot::seek(target, duration);
            // Reached just when seek() returned instead of throwing, which would otherwise let the
            // row pass without checking anything.
            QFAIL("a seek without a timeline was bounded");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), QStringLiteral("This item has no seekable timeline."));
        }
    }

    void equality()
    {
        // The stamp takes part in equality to the millisecond, so two otherwise equal readings
        // taken at different moments differ.
        QVERIFY(!(PlaybackSnapshot::idle(base) == PlaybackSnapshot::idle(base.addMSecs(1))));
        QVERIFY(PlaybackSnapshot::idle(base) == PlaybackSnapshot::idle(base));
        PlaybackSnapshot a = PlaybackSnapshot::idle(base);
        a.elapsed = snapshotNaN;
        // NaN is unequal to itself, so a snapshot holding one does not even equal itself. Code
        // that looks for changes by comparing would see one each time.
        QVERIFY(!(a == a));
        PlaybackSnapshot withArt = PlaybackSnapshot::idle(base);
        // Artwork that is present but empty is not the same as no artwork; the default viewport
        // below is told apart from a missing one in the same way.
        withArt.artwork = QByteArray();
        QVERIFY(!(withArt == PlaybackSnapshot::idle(base)));
        PlaybackSnapshot withViewport = PlaybackSnapshot::idle(base);
        withViewport.videoViewport = VideoViewport {};
        QVERIFY(!(withViewport == PlaybackSnapshot::idle(base)));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(PlaybackSnapshotTest)
#include "PlaybackSnapshotTest.moc"
