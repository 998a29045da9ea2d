#include "model/audio/AmbientGenerator.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// `seconds` of a kind, read in pieces of `piece` frames as a sink pulls them.
std::vector<float> rendered(AmbientKind kind, int seconds, qsizetype piece)
{
    AmbientGenerator generator(kind);
    const qsizetype frames = qsizetype(seconds) * AmbientGenerator::rate;
    std::vector<float> samples(size_t(frames * 2));
    for (qsizetype done = 0; done < frames; done += piece) {
        generator.render(samples.data() + done * 2, std::min(piece, frames - done));
    }
    return samples;
}

} // namespace

// The ambient sounds of the presets: the same from every start, sound all along without going
// silent or past full scale, and apart on the two sides.
class AmbientGeneratorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundsAllAlong_data()
    {
        QTest::addColumn<AmbientKind>("kind");
        QTest::newRow("ocean") << AmbientKind::ocean;
        QTest::newRow("rain") << AmbientKind::rain;
        QTest::newRow("stream") << AmbientKind::stream;
        QTest::newRow("fire") << AmbientKind::fire;
        QTest::newRow("night") << AmbientKind::night;
        QTest::newRow("rain on roof") << AmbientKind::rainOnRoof;
        QTest::newRow("train") << AmbientKind::train;
    }
    void soundsAllAlong()
    {
        QFETCH(AmbientKind, kind);
        // Longer than two waves of the ocean and many rail joints.
        constexpr int seconds = 24;
        const std::vector<float> samples = rendered(kind, seconds, 4096);
        QVERIFY(std::memcmp(samples.data(), rendered(kind, seconds, 1000).data(), samples.size() * sizeof(float)) == 0);

        // Every tenth of a second is heard on both sides, none past full scale.
        constexpr size_t window = AmbientGenerator::rate / 10;
        double quietest = 1;
        double product = 0;
        double left = 0;
        double right = 0;
        for (size_t start = 0; start + window <= samples.size() / 2; start += window) {
            double power = 0;
            for (size_t frame = start; frame < start + window; ++frame) {
                const float l = samples[frame * 2];
                const float r = samples[frame * 2 + 1];
                QVERIFY(std::fabs(l) <= 1.0F && std::fabs(r) <= 1.0F);
                power += double(l) * l + double(r) * r;
                product += double(l) * r;
                left += double(l) * l;
                right += double(r) * r;
            }
            quietest = std::min(quietest, std::sqrt(power / double(window * 2)));
        }
        QVERIFY2(quietest > 0.01, qPrintable(QString::number(quietest)));
        const double correlation = product / std::sqrt(left * right);
        QVERIFY2(correlation < 0.8, qPrintable(QString::number(correlation)));
    }
};

QTEST_GUILESS_MAIN(AmbientGeneratorTest)
#include "AmbientGeneratorTest.moc"
