/*
 * Checks the per-app volume controller against a sound server in memory and a fake process tree.
 * Before a test runs, init() empties the temporary folder, writes the process entries and fills a
 * fresh server with streams; make() then builds the controller over them. Tests act through the
 * controller or change the server beneath it, and compare the server's levels, the controller's
 * volumes and error text, and the recovery record on disk. Order matters: a record to be recovered
 * is written before make(), an app is found by entry() only after a refresh(), and its volume can
 * be set only after start().
 */
#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/ApplicationAudio.h"

#include "support/Files.h"
#include "support/MemorySoundServer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// The original level of most fixture streams. An app held at volume v is expected at normal * v,
// rounded.
constexpr quint32 normal = SoundServer::normalVolume;

// Builds a stream of two channels at the normal level, playing, unless told otherwise. The second
// number is the index plus 100, so stream 1 carries 101 there and code that mixed up the two would
// not find its stream.
SoundStream stream(quint32 index, qint32 pid, const QString &name, QList<quint32> volume = { normal, normal },
                   bool corked = false)
{
    return SoundStream { index, index + 100, pid, name, corked, volume };
}

} // namespace

// The controller over a sound server in memory, with its processes in a fixture /proc.
class ApplicationAudioTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with the controller, so a test can change its state, streams or refusals while the
    // controller is using it.
    std::shared_ptr<MemorySoundServer> m_server;
    // Empty until make() is called; entry() and controlled() go through it, so a test that skips
    // make() must not use entry().
    std::unique_ptr<ApplicationAudio> m_audio;

    QString procRoot() const { return m_folder.filePath("proc"); }
    // The same path on every call, which lets a test leave a record here before make() and read it
    // back afterwards.
    QString recoveryFile() const { return m_folder.filePath("app-volume-recovery.json"); }

    // A process of the fixture /proc, started at `start` ticks.
    void run(qint32 pid, quint64 start)
    {
        // The proc stat format starts with pid, name in parentheses and state. The loop fills
        // fields 4 to 21 with 18 zeros so that the start time lands in field 22; one zero more or
        // less would shift it.
        QByteArray line = QByteArray::number(pid) + " (player) S";
        for (int field = 4; field < 22; ++field) {
            line += " 0";
        }
        line += " " + QByteArray::number(start) + " 0 0\n";
        QVERIFY(QDir().mkpath(procRoot() + "/" + QString::number(pid)));
        QVERIFY(writeFile(procRoot() + "/" + QString::number(pid) + "/stat", line));
    }

    // Passes pid 1 as the program's own, which is the owner of stream 5 in init(). The returned
    // reference is valid until the next make() or cleanup().
    ApplicationAudio &make()
    {
        m_audio = std::make_unique<ApplicationAudio>(m_server, recoveryFile(), 1, procRoot());
        return *m_audio;
    }

    // Looks only at what the last refresh() listed. A pid that is not listed gives a default entry
    // rather than a failure, so a missing refresh() shows up later as a wrong id.
    AudioProcessEntry entry(qint32 pid) const
    {
        for (const AudioProcessEntry &listed : m_audio->processes()) {
            if (listed.pid == pid) {
                return listed;
            }
        }
        return {};
    }

    // Lists apps 11, 12 and 13 (one stream each) and controls app 11 at `volume`.
    quint32 controlled(double volume)
    {
        ApplicationAudio &audio = make();
        audio.refresh();
        const AudioProcessEntry app = entry(11);
        // start() has to come first: a volume set for an app that is not controlled is dropped, as
        // clampsVolumes() checks.
        audio.start(app);
        audio.setVolume(app.id, volume);
        return app.id;
    }

private Q_SLOTS:
    void init()
    {
        // The folder lives as long as the test object, so a record left by the previous test or
        // data row would otherwise be recovered by the next controller.
        QVERIFY(QDir(m_folder.path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_folder.path()));
        for (const qint32 pid : { 11, 12, 13 }) {
            // Start times follow from the pid: app 11 starts at 511, the value the recovery
            // records below must carry to match it.
            run(pid, 500 + pid);
        }
        m_server = std::make_shared<MemorySoundServer>();
        // Three of the five can be listed: stream 4 is corked and stream 5 belongs to pid 1, the
        // controller's own.
        m_server->setStreams({ stream(1, 11, "music"), stream(2, 12, "Zoom"), stream(3, 13, "Mail"),
                               stream(4, 14, "Paused", { normal }, true), stream(5, 1, "Halvorn") });
    }

    // Ends the controller before the next init() clears its folder and replaces the server.
    void cleanup() { m_audio.reset(); }

    void listsPlayingAppsButNeverItself()
    {
        ApplicationAudio &audio = make();
        // The name given for a running app wins over the stream's own, so pid 13 is listed as
        // Thunderbird and not as Mail.
        audio.refresh({ RunningApp { 13, "Thunderbird" } });
        QStringList names;
        for (const AudioProcessEntry &listed : audio.processes()) {
            names.append(listed.name);
        }
        // Upper case sorts before lower case, which puts music last.
        QCOMPARE(names, QStringList({ "Thunderbird", "Zoom", "music" }));
    }

    // Each row lists its names in the reverse of the expected order, so a sort that did nothing
    // would fail.
    void sortsByCharactersWithoutLanguage_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("capitals first") << QStringList { "music", "Zoom" } << QStringList { "Zoom", "music" };
        // Composed, both names begin with the same character and the second one decides: a comes
        // before c. Compared as stored, the plain e of the first name would sort before the
        // accented letter and turn the order round.
        QTest::newRow("composed alike") << QStringList { "e\u0301cole", "\u00e9a" }
                                        << QStringList { "\u00e9a", "e\u0301cole" };
        // In UTF-16 the note is a surrogate pair starting at D83C, below FF21, so comparing code
        // units would put it first. By code point 1F3B5 is the larger and comes last.
        QTest::newRow("beyond the basic plane") << QStringList { "\U0001F3B5", "\uFF21" }
                                                << QStringList { "\uFF21", "\U0001F3B5" };
    }
    void sortsByCharactersWithoutLanguage()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QList<AudioProcessEntry> entries;
        for (const QString &name : names) {
            entries.append({ quint32(entries.size() + 1), qint32(entries.size() + 1), name });
        }
        AudioProcessEntry::sortByName(entries);
        QStringList result;
        for (const AudioProcessEntry &sortedEntry : entries) {
            result.append(sortedEntry.name);
        }
        QCOMPARE(result, sorted);
    }

    void clampsVolumes_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("shown");
        QTest::newRow("above one") << 1.7 << 1.0;
        QTest::newRow("below zero") << -3.0 << 0.0;
        QTest::newRow("half") << 0.5 << 0.5;
        // Values that are not finite must not reach the server as a level; they count as full
        // volume.
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void clampsVolumes()
    {
        QFETCH(double, volume);
        QFETCH(double, shown);
        ApplicationAudio &audio = make();
        audio.refresh();
        const quint32 id = entry(11).id;
        audio.setVolume(id, volume);
        // Set before start(), the volume is ignored: the app does not become controlled by it.
        QVERIFY(audio.volumes().isEmpty());
        audio.start(entry(11));
        audio.setVolume(id, volume);
        QCOMPARE(audio.volumes().value(id), shown);
        QTRY_COMPARE(m_server->volumeOf(1),
                     QList<quint32>(2, quint32(std::lround(normal * shown))));
    }

    // Muting is volume 0 with the earlier volume kept aside. 0.6 goes to 0 and back to 0.6, and a
    // 0 set by hand does not overwrite the kept 0.6.
    void remembersTheVolumeBeforeMuting()
    {
        const quint32 id = controlled(0.6);
        ApplicationAudio &audio = *m_audio;
        audio.toggleMute(id);
        QCOMPARE(audio.volumes().value(id), 0.0);
        audio.toggleMute(id);
        QCOMPARE(audio.volumes().value(id), 0.6);
        // Dragged to nothing by hand, it comes back at the volume it was last muted from.
        audio.setVolume(id, 0.0);
        audio.toggleMute(id);
        QCOMPARE(audio.volumes().value(id), 0.6);

        // An app never muted comes back at full volume.
        const AudioProcessEntry other = entry(12);
        audio.start(other);
        audio.setVolume(other.id, 0);
        audio.toggleMute(other.id);
        QCOMPARE(audio.volumes().value(other.id), 1.0);
    }

    // A refused write says what went wrong in words, never the server's error number.
    void refusedVolumeSaysWhyInWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer") << SoundServer::timedOut
                                   << u"Set app volume failed: the sound server did not answer in time. Check that "
                                      u"the sound server is running."_qs;
        QTest::newRow("refused") << 9
                                 << u"Set app volume failed: the sound server refused the change. Check that the "
                                    u"sound server is running."_qs;
    }
    void refusedVolumeSaysWhyInWords()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        const quint32 id = controlled(0.5);
        // The refusal is put in place after 0.5 was set, so the change to 0.3 is the one that
        // fails.
        m_server->refuse(1, error);
        m_audio->setVolume(id, 0.3);
        QTRY_COMPARE(m_audio->error(), message);
    }

    // Follows one refused release through its stages: stop(id) fails, new starts are turned away,
    // stop() tries again and fails, and once the refusal is lifted stop() clears everything.
    void holdsARouteTheServerKeepsUntilARestoreReleasesIt()
    {
        const quint32 id = controlled(0.5);
        ApplicationAudio &audio = *m_audio;
        m_server->refuse(1, 9);
        audio.stop(id);
        QTRY_VERIFY(audio.error().startsWith("The sound server did not release a route."));

        // Neither the held app nor an unrelated one may start while a level is still owed to the
        // server.
        for (const qint32 pid : { 11, 12 }) {
            audio.start(entry(pid));
            QVERIFY(audio.volumes().isEmpty());
            QVERIFY(audio.error().startsWith("The sound server has not released an earlier route."));
        }

        // Still refused: held on.
        audio.stop();
        QTRY_VERIFY(audio.error().startsWith("The sound server still holds an audio route."));
        // The record must outlast the failed release, since it is what a later start would restore
        // the level from.
        QVERIFY(AppVolumeRecovery::read(recoveryFile()).apps.size() == 1);

        // Error 0 lifts the refusal, so the next stop() gets through.
        m_server->refuse(1, 0);
        audio.stop();
        QTRY_COMPARE(audio.error(), QString());
        QCOMPARE(m_server->volumeOf(1), QList<quint32>({ normal, normal }));
        QVERIFY(AppVolumeRecovery::read(recoveryFile()).apps.isEmpty());
        audio.start(entry(12));
        QVERIFY(audio.volumes().contains(entry(12).id));
    }

    void letsGoOfRoutesOnANewConnection()
    {
        controlled(0.5);
        ApplicationAudio &audio = *m_audio;
        audio.start(entry(12));
        QCOMPARE(audio.volumes().size(), 2);
        QSignalSpy routes(&audio, &ApplicationAudio::routesChanged);
        // The state is ready before and after, so the controller has to tell a new connection by
        // more than the state.
        m_server->setState(SoundServer::State::ready, 2);
        QVERIFY(audio.volumes().isEmpty());
        // One signal for each of the two apps let go.
        QCOMPARE(routes.count(), 2);
        QCOMPARE(audio.error(), ApplicationAudio::routingChangedMessage());
    }

    // Only the first row matches the fixture in both values, start 511 and cookie 7. The other two
    // differ in one value each, so each check is tested by itself.
    void givesRecordedLevelsBackOnlyToTheSameRun_data()
    {
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint32>("cookie");
        QTest::addColumn<bool>("givenBack");
        QTest::newRow("same run") << quint64(511) << quint32(7) << true;
        QTest::newRow("pid taken by another program") << quint64(400) << quint32(7) << false;
        QTest::newRow("another run of the server") << quint64(511) << quint32(8) << false;
    }
    void givesRecordedLevelsBackOnlyToTheSameRun()
    {
        QFETCH(quint64, start);
        QFETCH(quint32, cookie);
        QFETCH(bool, givenBack);
        m_server->setStreams({ stream(1, 11, "music", { 9000, 9000 }) });
        QVERIFY(writeFile(recoveryFile(),
                          AppVolumeRecovery::encode({ { 11, start, cookie, { { 1, { 30000, 40000 } } } } })));
        make();
        // The record is emptied in every row, also when nothing is given back. Waiting for that
        // means the decision is made before the level is compared.
        QTRY_VERIFY(AppVolumeRecovery::read(recoveryFile()).apps.isEmpty());
        QCOMPARE(m_server->volumeOf(1), givenBack ? QList<quint32>({ 30000, 40000 }) : QList<quint32>({ 9000, 9000 }));
    }

    // A stream the app started after the crash, at the level the server remembered from the
    // recorded volume, gets its original too; one at a level of the app's own keeps it, as does
    // every new stream under a record from before the volume was kept.
    void givesBackStreamsStartedSinceACrash_data()
    {
        // A negative volume stands for a record without one.
        QTest::addColumn<double>("volume");
        QTest::addColumn<QList<quint32>>("since");
        QTest::newRow("at the remembered level") << 0.3 << QList<quint32> { 40000, 40000 };
        QTest::newRow("record without a volume") << -1.0 << QList<quint32> { 12000, 12000 };
    }
    void givesBackStreamsStartedSinceACrash()
    {
        QFETCH(double, volume);
        QFETCH(QList<quint32>, since);
        // The record holds 40000 at volume 0.3, which makes 12000. Stream 6 is not in the record
        // but sits at 12000, so it counts as lowered by the controller; stream 7 at 50000 does
        // not. Stream 8 has the matching level but belongs to app 12, so it stays.
        m_server->setStreams({ stream(1, 11, "music", { 12000, 12000 }), stream(6, 11, "music", { 12000, 12000 }),
                               stream(7, 11, "music", { 50000, 50000 }), stream(8, 12, "Zoom", { 12000, 12000 }) });
        AppVolumeRecovery::App app { 11, 511, 7, { { 1, { 40000, 40000 } } } };
        if (volume >= 0) {
            app.volume = volume;
        }
        QVERIFY(writeFile(recoveryFile(), AppVolumeRecovery::encode({ app })));
        make();
        QTRY_VERIFY(AppVolumeRecovery::read(recoveryFile()).apps.isEmpty());
        QCOMPARE(m_server->volumeOf(1), QList<quint32>({ 40000, 40000 }));
        // Without a recorded volume there is no 12000 to compare with, so stream 6 keeps its level
        // while stream 1, listed in the record, is still restored.
        QCOMPARE(m_server->volumeOf(6), since);
        QCOMPARE(m_server->volumeOf(7), QList<quint32>({ 50000, 50000 }));
        QCOMPARE(m_server->volumeOf(8), QList<quint32>({ 12000, 12000 }));
    }

    void keepsTheRecordWhileNoServerAnswers()
    {
        m_server->setState(SoundServer::State::failed);
        const QByteArray record = AppVolumeRecovery::encode({ { 11, 511, 7, { { 1, { 30000, 30000 } } } } });
        QVERIFY(writeFile(recoveryFile(), record));
        ApplicationAudio &audio = make();
        QVERIFY(!audio.hasServer());
        // Gives the event loop time for a late write, so an unchanged file means the controller
        // really waited for the server.
        QTest::qWait(50);
        QCOMPARE(readFile(recoveryFile()), record);

        m_server->setState(SoundServer::State::ready);
        QTRY_COMPARE(m_server->volumeOf(1), QList<quint32>({ 30000, 30000 }));
        QTRY_VERIFY(AppVolumeRecovery::read(recoveryFile()).apps.isEmpty());
    }

    void leavesAnInvalidRecordAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The rows edit this text by exact match, spaces around the colons included. If encode()
        // changes its layout, a replacement finds nothing, the record stays valid and the row
        // fails.
        const QByteArray valid = AppVolumeRecovery::encode({ { 11, 511, 7, { { 1, { 30000 } } } } });
        QTest::newRow("not JSON") << QByteArray("{\"apps\": [");
        QTest::newRow("unknown member") << QByteArray(valid).replace("\"version\"", "\"extra\" : 1, \"version\"");
        QTest::newRow("pid negative") << QByteArray(valid).replace("\"pid\" : 11", "\"pid\" : -11");
        QTest::newRow("pid a string") << QByteArray(valid).replace("\"pid\" : 11", "\"pid\" : \"11\"");
        QTest::newRow("fractional level") << QByteArray(valid).replace("30000", "300.5");
        // Leaves an empty list of levels, which is still well-formed JSON, so the refusal must
        // come from checking the content.
        QTest::newRow("no channels") << QByteArray(valid).replace("30000", "");
        QTest::newRow("other version") << QByteArray(valid).replace("\"version\" : 1", "\"version\" : 2");
        QTest::newRow("volume above one") << QByteArray(valid).replace("\"start\"", "\"volume\" : 1.5, \"start\"");
        QTest::newRow("volume not a number")
            << QByteArray(valid).replace("\"start\"", "\"volume\" : null, \"start\"");
        QTest::newRow("memory empty") << QByteArray(valid).replace("\"index\"", "\"memory\" : \"\", \"index\"");
        QTest::newRow("memory not a string")
            << QByteArray(valid).replace("\"index\"", "\"memory\" : 5, \"index\"");
        // Trailing spaces are allowed in JSON, so the size alone makes this record invalid.
        QTest::newRow("over 64 KiB") << valid + QByteArray(64 * 1024, ' ');
    }
    void leavesAnInvalidRecordAlone()
    {
        QFETCH(QByteArray, content);
        QVERIFY(writeFile(recoveryFile(), content));
        ApplicationAudio &audio = make();
        QCOMPARE(audio.error(), ApplicationAudio::invalidRecoveryMessage());
        QTest::qWait(50);
        // An invalid record must neither change a level nor be overwritten; the bytes are compared
        // to show that the file was left as found.
        QVERIFY(m_server->writes().isEmpty());
        QCOMPARE(readFile(recoveryFile()), content);
    }

    void takesOnlyRegularFilesForRecords()
    {
        const QString elsewhere = m_folder.filePath("elsewhere.json");
        QVERIFY(writeFile(elsewhere, AppVolumeRecovery::encode({ { 11, 511, 7, { { 1, { 30000 } } } } })));
        // The link leads to a valid record of a running app, so the only ground for refusing it is
        // that the path is not a regular file.
        QVERIFY(QFile::link(elsewhere, recoveryFile()));
        QCOMPARE(make().error(), ApplicationAudio::invalidRecoveryMessage());
        QTest::qWait(50);
        QVERIFY(m_server->writes().isEmpty());
    }

    void writesTheRecordBeforeTheFirstChange()
    {
        ApplicationAudio &audio = make();
        audio.refresh();
        const AudioProcessEntry app = entry(11);
        audio.start(app);
        // Starting control changes no level, so there is nothing to recover and no file yet.
        QVERIFY(!QFile::exists(recoveryFile()));
        audio.setVolume(app.id, 0.5);
        // The record is on disk when the write goes out.
        QCOMPARE(m_server->writes().size(), 1);
        QFileInfo info(recoveryFile());
        // Neither the group nor others may read the record.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QList<AppVolumeRecovery::App> apps = AppVolumeRecovery::read(recoveryFile()).apps;
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().pid, 11);
        QCOMPARE(apps.first().start, quint64(511));
        // The record holds the level from before the change, not the halved one; that is what a
        // restore needs.
        QCOMPARE(apps.first().streams.first().volume, QList<quint32>({ normal, normal }));
    }

    void listsOnceTheServerIsThere()
    {
        m_server->setState(SoundServer::State::failed);
        ApplicationAudio &audio = make();
        audio.refresh();
        // A refresh() without a server asks for one reconnect instead of only returning an empty
        // list.
        QCOMPARE(m_server->reconnects(), 1);
        QVERIFY(audio.processes().isEmpty());
        // The list asked for is read once the server is there.
        m_server->setState(SoundServer::State::ready);
        // Compared at once, without waiting and without a second refresh(): the change to ready
        // triggers the listing.
        QCOMPARE(audio.processes().size(), 3);
    }
};

// Runs with an event loop but no display, which the waiting checks and the controller's signals
// can do with.
QTEST_GUILESS_MAIN(ApplicationAudioTest)
#include "ApplicationAudioTest.moc"
