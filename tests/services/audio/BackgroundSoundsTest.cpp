/*
 * Checks how BackgroundSounds turns a kind into a sound: a file from its folder where a usable one
 * exists, otherwise generated noise or an ambient preset. MemorySoundMedia records what it was
 * asked to play, and an entry in media.sounds becomes null once its sound is gone, so indices keep
 * counting up across starts. The tests emit started() and failed() on those entries themselves,
 * playing the part of the sound server.
 */
#include "services/audio/BackgroundSounds.h"

#include "support/MemorySoundMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The player over a sound module in memory: which sound each start plays, from which file.
class BackgroundSoundsTest : public QObject
{
    Q_OBJECT

    // A file that starts as a sound of its extension does.
    static void write(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString extension = QFileInfo(path).suffix();
        // The lengths are passed explicitly because the literals hold zero bytes, where a
        // QByteArray built from the bare pointer would end.
        file.write(extension == u"flac" ? QByteArray("fLaC\0\0\0\x22", 8)
                   : extension == u"ogg" ? QByteArray("OggS\0\x02\0\0", 8)
                   : extension == u"mp3" ? QByteArray("ID3\x03\0\0\0\0\0\0", 10)
                                          : QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
        file.write(QByteArray(64, '\0'));
    }

private Q_SLOTS:
    void startsWhatTheKindNames_data()
    {
        QTest::addColumn<QString>("kind");
        // What the media is asked for: "file", "noise" or "ambient" and then a name. An empty
        // value means that the start must be refused.
        QTest::addColumn<QString>("played");
        QTest::newRow("installed file") << u"rain"_qs << u"file Rain.flac"_qs;
        // The file is not always named after its kind: darkNoise looks for BrownNoise.
        QTest::newRow("noise preset with its file") << u"darkNoise"_qs << u"file BrownNoise.ogg"_qs;
        QTest::newRow("noise preset without a file") << u"balancedNoise"_qs << u"noise pink"_qs;
        QTest::newRow("ambient preset without a file") << u"ocean"_qs << u"ambient ocean"_qs;
        QTest::newRow("last preset without a file") << u"train"_qs << u"ambient train"_qs;
        QTest::newRow("not a sound") << u"stream"_qs << QString();
        QTest::newRow("bright noise") << u"brightNoise"_qs << u"noise white"_qs;
        // Plain "brown" is generated even though BrownNoise.ogg is in the folder; only the preset
        // uses the file.
        QTest::newRow("brown") << u"brown"_qs << u"noise brown"_qs;
        // Kinds are case-sensitive, so "Rain" is unknown and falls back to white noise although
        // Rain.flac exists.
        QTest::newRow("anything else") << u"Rain"_qs << u"noise white"_qs;
        QTest::newRow("empty") << QString() << u"noise white"_qs;
    }
    void startsWhatTheKindNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, played);
        QTemporaryDir folder;
        // The first known extension wins; a folder of that name does not count.
        QVERIFY(QDir(folder.path()).mkdir(u"Rain.ogg"_qs));
        write(folder.filePath(u"Rain.flac"_qs));
        write(folder.filePath(u"Rain.wav"_qs));
        write(folder.filePath(u"BrownNoise.ogg"_qs));
        // The name and extension fit but the content is no sound. Such a file makes the start
        // fail; it is not replaced by generated sound.
        QFile note(folder.filePath(u"Stream.wav"_qs));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("A note, not a sound.\n");
        note.close();
        MemorySoundMedia media;
        BackgroundSounds sounds(folder.path(), &media);
        sounds.setKind(kind);
        sounds.start();
        if (played.isEmpty()) {
            QVERIFY(!sounds.isPlaying());
            QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
            // The file is turned down before the media is asked to make a sound.
            QVERIFY(media.sounds.isEmpty());
            return;
        }
        QVERIFY(sounds.isPlaying());
        QCOMPARE(sounds.error(), QString());
        QCOMPARE(media.sounds.size(), 1);
        // Cuts the temporary folder out of the recorded text, so that "file <folder>/Rain.flac"
        // compares as "file Rain.flac".
        QCOMPARE(media.sounds[0]->what.replace(folder.path() + u'/', QString()), played);
        // The volume of a player on which setVolume was never called.
        QCOMPARE(media.sounds[0]->volume, 0.25F);
    }

    // A failure's sentence, of a start or of a sound that stopped by itself, stays across stops,
    // picks and starts until the sound server takes a sound again.
    void failureStaysUntilASoundStarts()
    {
        QTemporaryDir folder;
        write(folder.filePath(u"Ocean.mp3"_qs));
        MemorySoundMedia media;
        BackgroundSounds sounds(folder.path(), &media);
        QCOMPARE(sounds.kind(), u"rain"_qs);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        // The folder holds only Ocean.mp3, so the default kind falls back to its generated preset.
        QCOMPARE(media.sounds.last()->what, u"ambient rain"_qs);

        sounds.setKind(u"ocean"_qs);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        QCOMPARE(sounds.error(), QString());
        // The player handles the failure within the emit: it stops, takes over the sentence and
        // lets go of the sound.
        Q_EMIT media.sounds.last()->failed(SoundMedia::couldNotStartSentence);
        QVERIFY(!sounds.isPlaying());
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
        QVERIFY(media.sounds.last().isNull());
        sounds.stop();
        sounds.setKind(u"fire"_qs);
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
        sounds.start();
        // isPlaying() turns true as soon as a start is asked for, while the old error waits for
        // started(). Clearing it in start() would hide a server that keeps failing.
        QVERIFY(sounds.isPlaying());
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
        Q_EMIT media.sounds.last()->started();
        QCOMPARE(sounds.error(), QString());

        // A sound that played and lost its server says so, not that it could not start.
        Q_EMIT media.sounds.last()->failed(SoundMedia::serverGoneSentence);
        QVERIFY(!sounds.isPlaying());
        QCOMPARE(sounds.error(), SoundMedia::serverGoneSentence);
        sounds.start();
        QCOMPARE(sounds.error(), SoundMedia::serverGoneSentence);
        // A newer failure replaces the sentence of the one before it.
        Q_EMIT media.sounds.last()->failed(SoundMedia::couldNotStartSentence);
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
        sounds.start();
        Q_EMIT media.sounds.last()->started();
        QCOMPARE(sounds.error(), QString());
        QVERIFY(sounds.isPlaying());
    }

    void restartsLeaveOneSoundAndVolumeFollows()
    {
        MemorySoundMedia media;
        BackgroundSounds sounds(QString(), &media);
        sounds.setKind(u"pink"_qs);
        sounds.start();
        // Starting while a sound plays drops the old one first: the list grows to 2 entries, but
        // entry 0 is null.
        sounds.start();
        QCOMPARE(media.sounds.size(), 2);
        QVERIFY(media.sounds[0].isNull());
        // Reaches the sound that is already playing, without a restart.
        sounds.setVolume(0.8F);
        QCOMPARE(media.sounds[1]->volume, 0.8F);
        sounds.stop();
        QVERIFY(media.sounds[1].isNull());
        // Set with nothing playing, the volume is kept and given to the next sound, the third
        // entry.
        sounds.setVolume(0.1F);
        sounds.start();
        QCOMPARE(media.sounds[2]->volume, 0.1F);
    }
};

QTEST_GUILESS_MAIN(BackgroundSoundsTest)
#include "BackgroundSoundsTest.moc"
