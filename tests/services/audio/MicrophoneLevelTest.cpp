/*
 * Checks the microphone meter's state changes without a sound server or a real permission prompt.
 * Starting the meter leaves a request in the fake access object, answerAll settles the waiting
 * requests, and a grant makes the fake media hand out a tap whose signals the test emits itself.
 * Those signals drive the meter's active state, level and error, so each test reads the result
 * straight after an emit, with no event loop wait. The buffer test stands apart and calls
 * inputLevel directly.
 */
#include "model/audio/InputLevel.h"
#include "services/audio/MicrophoneLevel.h"

#include "support/MemorySoundMedia.h"

#include <QTest>
#include <vector>

// The meter over a sound module and an access answer the test gives by hand, and the level of
// a buffer.
class MicrophoneLevelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelOfABuffer_data()
    {
        QTest::addColumn<float>("first");
        QTest::addColumn<float>("second");
        QTest::addColumn<float>("level");
        // The expected level is four times the constant first-channel value: 0.1 gives 0.4, while
        // 0.3 would give 1.2 and is held at 1.
        QTest::newRow("quiet") << 0.1F << 0.0F << 0.4F;
        QTest::newRow("loud is capped") << 0.3F << 0.0F << 1.0F;
        // A loud second channel adds nothing, since the level comes from the first channel alone.
        QTest::newRow("second channel only") << 0.0F << 0.5F << 0.0F;
    }
    void levelOfABuffer()
    {
        QFETCH(float, first);
        QFETCH(float, second);
        QFETCH(float, level);
        std::vector<float> samples;
        for (int frame = 0; frame < 4096; ++frame) {
            samples.push_back(first);
            samples.push_back(second);
        }
        // The count passed is frames, not floats: 4096 frames of two interleaved channels are 8192
        // values.
        QVERIFY(qAbs(inputLevel(samples.data(), 4096, 2) - level) < 1e-4F);
        // With zero frames a null pointer is accepted and the level is 0.
        QCOMPARE(inputLevel(nullptr, 0, 2), 0.0F);
    }

    void grantedStartMeasuresUntilStopped()
    {
        AnsweringMicrophoneAccess access;
        MemorySoundMedia media;
        MicrophoneLevel meter(access, &media);
        meter.start();
        meter.start();
        QCOMPARE(access.pending.size(), 2);
        access.answerAll(true);
        // Only the newest request acts, and the meter is active once its input has started.
        QCOMPARE(media.taps.size(), 1);
        QVERIFY(!meter.isActive());
        Q_EMIT media.taps[0]->started();
        QVERIFY(meter.isActive());
        // Starting an active meter asks for no further access, so nothing is left pending.
        meter.start();
        QCOMPARE(access.pending.size(), 0);
        Q_EMIT media.taps[0]->level(0.7F);
        QCOMPARE(meter.level(), 0.7F);
        meter.stop();
        QVERIFY(!meter.isActive());
        QCOMPARE(meter.level(), 0.0F);
        QVERIFY(media.taps[0].isNull());
    }

    void stopWhileWaitingDropsTheAnswer()
    {
        AnsweringMicrophoneAccess access;
        MemorySoundMedia media;
        MicrophoneLevel meter(access, &media);
        meter.start();
        meter.stop();
        // The grant arrives after the stop and must neither open a tap nor turn the meter on.
        access.answerAll(true);
        QVERIFY(!meter.isActive());
        QVERIFY(media.taps.isEmpty());
    }

    void failuresGiveTheirSentences()
    {
        AnsweringMicrophoneAccess access;
        MemorySoundMedia media;
        MicrophoneLevel meter(access, &media);
        meter.start();
        access.answerAll(false);
        QCOMPARE(meter.error(), MicrophoneLevel::refusedSentence);
        QVERIFY(!meter.isActive());

        media.hasInput = false;
        meter.start();
        access.answerAll(true);
        QCOMPARE(meter.error(), MicrophoneLevel::noInputSentence);
        QVERIFY(!meter.isActive());

        // The last failure stands until the next input has started.
        media.hasInput = true;
        meter.start();
        QCOMPARE(meter.error(), MicrophoneLevel::noInputSentence);
        access.answerAll(true);
        QCOMPARE(meter.error(), MicrophoneLevel::noInputSentence);
        QVERIFY(!meter.isActive());
        Q_EMIT media.taps.last()->started();
        QCOMPARE(meter.error(), QString());
        QVERIFY(meter.isActive());
        // The server went away: silent, with the sentence, still on; back by itself.
        Q_EMIT media.taps.last()->level(0.5F);
        Q_EMIT media.taps.last()->interrupted(SoundMedia::microphoneAwaySentence);
        QCOMPARE(meter.error(), SoundMedia::microphoneAwaySentence);
        QVERIFY(meter.isActive());
        QCOMPARE(meter.level(), 0.0F);
        Q_EMIT media.taps.last()->started();
        QCOMPARE(meter.error(), QString());
        QVERIFY(meter.isActive());
        // Unlike an interruption, a failure turns the meter off; its text becomes the error
        // unchanged.
        Q_EMIT media.taps.last()->failed(u"The microphone stopped."_qs);
        QCOMPARE(meter.error(), u"The microphone stopped."_qs);
        QVERIFY(!meter.isActive());
        QCOMPARE(meter.level(), 0.0F);

        // A tap that finds no input once it has looked for one says so as well.
        meter.start();
        access.answerAll(true);
        Q_EMIT media.taps.last()->noInput();
        QCOMPARE(meter.error(), MicrophoneLevel::noInputSentence);
        QVERIFY(!meter.isActive());
        // The tap is already gone when its own signal returns.
        QVERIFY(media.taps.last().isNull());
    }
};

QTEST_GUILESS_MAIN(MicrophoneLevelTest)
#include "MicrophoneLevelTest.moc"
