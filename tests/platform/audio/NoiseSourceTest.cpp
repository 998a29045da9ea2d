#include "platform/audio/NoiseSource.h"
#include "platform/audio/native/GainRenderer.h"

#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Gain = std::unique_ptr<hv_gain_state, decltype(&hv_gain_destroy)>;

// One start of a sound: a fresh gain at the volume and a fresh source; `frames` frames read in
// pieces of `piece` frames, as a sink pulls them.
std::vector<float> played(NoiseKind kind, float volume, qsizetype frames, qsizetype piece)
{
    Gain gain(hv_gain_create(), &hv_gain_destroy);
    hv_gain_prepare(gain.get(), volume, 44100);
    NoiseSource source(kind, gain.get());
    std::vector<float> samples(size_t(frames * 2));
    qsizetype done = 0;
    while (done < frames) {
        const qsizetype want = std::min(piece, frames - done);
        const qint64 read = source.read(reinterpret_cast<char *>(samples.data() + done * 2),
                                        want * 2 * qint64(sizeof(float)));
        if (read <= 0) {
            break;
        }
        done += read / qint64(2 * sizeof(float));
    }
    samples.resize(size_t(done * 2));
    return samples;
}

} // namespace

// The stream a noise sound plays: the same at every start, however the sink pulls it.
class NoiseSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoStartsPlayTheSameSamples_data()
    {
        QTest::addColumn<NoiseKind>("kind");
        QTest::newRow("white") << NoiseKind::white;
        QTest::newRow("pink") << NoiseKind::pink;
        QTest::newRow("brown") << NoiseKind::brown;
    }
    void twoStartsPlayTheSameSamples()
    {
        QFETCH(NoiseKind, kind);
        constexpr qsizetype frames = 3 * NoiseSource::chunkFrames + 123;
        const std::vector<float> first = played(kind, 0.7F, frames, NoiseSource::chunkFrames);
        const std::vector<float> second = played(kind, 0.7F, frames, 1000);
        QCOMPARE(qsizetype(first.size()), frames * 2);
        QCOMPARE(second.size(), first.size());
        QVERIFY(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)) == 0);

        // Sound on both channels alike, and not silence.
        bool heard = false;
        for (size_t frame = 0; frame < first.size() / 2; ++frame) {
            QCOMPARE(first[frame * 2], first[frame * 2 + 1]);
            heard = heard || first[frame * 2] != 0.0F;
        }
        QVERIFY(heard);

        // The same noise as the generator's own, at the gain.
        NoiseGenerator generator;
        const qsizetype last = frames - 1;
        float expected = 0;
        for (qsizetype frame = 0; frame <= last; ++frame) {
            expected = generator.sample(kind);
        }
        QCOMPARE(first[size_t(last * 2)], expected * 0.7F);
    }
};

QTEST_GUILESS_MAIN(NoiseSourceTest)
#include "NoiseSourceTest.moc"
