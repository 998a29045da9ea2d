#include "model/audio/SoundLoop.h"

#include <QTest>
#include <cmath>
#include <vector>

namespace {

constexpr int rate = 8000;

// Frames whose left sample is `first` + their place and whose right sample is its negation.
std::vector<qint16> counting(qsizetype frames, int first = 0)
{
    std::vector<qint16> samples;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        samples.push_back(qint16(first + frame));
        samples.push_back(qint16(-(first + frame)));
    }
    return samples;
}

// `frames` of a slow sine on both sides.
std::vector<qint16> sine(qsizetype frames)
{
    std::vector<qint16> samples;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const auto value = qint16(std::lround(20000 * std::sin(2 * M_PI * 3.1 * double(frame) / rate)));
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

} // namespace

// A sound held in memory and played round and round.
class SoundLoopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // However the reads fall, the last frame is followed by the first.
    void runsOnFromTheEndToTheStart_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("pieces shorter than the loop") << qsizetype(7);
        QTest::newRow("pieces longer than the loop") << qsizetype(250);
    }
    void runsOnFromTheEndToTheStart()
    {
        QFETCH(qsizetype, piece);
        SoundLoop loop(rate);
        const std::vector<qint16> samples = counting(100, 1);
        QVERIFY(loop.append(samples.data(), 60));
        QVERIFY(loop.append(samples.data() + 120, 40));
        loop.finish();
        QCOMPARE(loop.frames(), 100);
        QVERIFY(!loop.isCut());
        std::vector<float> played(size_t(1000 * 2));
        for (qsizetype done = 0; done < 1000; done += piece) {
            loop.read(played.data() + done * 2, std::min(piece, 1000 - done));
        }
        for (qsizetype frame = 0; frame < 1000; ++frame) {
            QCOMPARE(played[size_t(frame * 2)], float(1 + frame % 100) / 32768.0F);
            QCOMPARE(played[size_t(frame * 2 + 1)], -float(1 + frame % 100) / 32768.0F);
        }
    }

    // A sound longer than the loop holds is taken only as far as needed, cut at the limit and
    // joined to its start without a jump.
    void cutsALongSoundAndJoinsItToItsStart()
    {
        SoundLoop loop(rate);
        const std::vector<qint16> samples = sine(loop.limitFrames() * 2);
        QVERIFY(loop.append(samples.data(), loop.limitFrames()));
        QVERIFY(!loop.append(samples.data() + loop.limitFrames() * 2, loop.limitFrames()));
        loop.finish();
        QVERIFY(loop.isCut());
        QCOMPARE(loop.frames(), loop.limitFrames());

        // Across the join the sound moves no further from one frame to the next than the sine does.
        std::vector<float> played(size_t(loop.frames() + 10) * 2);
        loop.read(played.data(), loop.frames() + 10);
        const float step = float(2 * M_PI * 3.1 / rate * 20000 / 32768) * 1.5F;
        for (qsizetype frame = loop.frames() - 10; frame < loop.frames() + 9; ++frame) {
            QVERIFY2(std::fabs(played[size_t(frame + 1) * 2] - played[size_t(frame) * 2]) <= step,
                     qPrintable(QString::number(frame)));
        }
        // It begins where the fade ends.
        QCOMPARE(played[0], float(samples[size_t(loop.fadeFrames() * 2)]) / 32768.0F);
    }

    void emptyLoopIsSilent()
    {
        SoundLoop loop(rate);
        loop.finish();
        std::vector<float> played(20, 1.0F);
        loop.read(played.data(), 10);
        QCOMPARE(played, std::vector<float>(20, 0.0F));
    }
};

QTEST_GUILESS_MAIN(SoundLoopTest)
#include "SoundLoopTest.moc"
