/*
 * Pins the noise generator to exact states and exact float bits, then checks the preset table that
 * refers to the same noise kinds. A call to sample advances the generator's state, and the pink
 * and brown kinds also keep a filter memory, so the number of calls made before a comparison is
 * part of the expected value. The bit tests therefore build their own generator from state 0.
 */
#include "model/audio/NoiseGenerator.h"
#include "model/audio/SoundPreset.h"

#include <QSet>
#include <QTest>
#include <bit>

// The noise generator against samples worked out by hand, and the preset table.
class NoiseGeneratorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statesFollowTheCongruence()
    {
        NoiseGenerator generator { 0 };
        const quint64 states[] = { 0x14057b7ef767814fULL, 0x1a08ee1184ba6d32ULL, 0x9af678222e728119ULL };
        for (quint64 state : states) {
            generator.sample(NoiseKind::white);
            // The state is compared after each draw, so one sample has to move it by exactly one
            // step; a second step inside sample would already fail at the first value.
            QCOMPARE(generator.state, state);
        }
    }

    // The first three samples, and the 10,000th, which every rounding on the way decides: each
    // product is rounded to a float before it is added, also where the processor could fuse them.
    void samplesAreBitExact_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<quint32>>("bits");
        QTest::addColumn<quint32>("tenThousandth");
        const QList<quint32> white { 0xBE972B86, 0xBE8EC04C, 0x3D96FDD4 };
        QTest::newRow("white") << u"white"_qs << white << 0xBEAF3078U;
        // kindOf falls back to white for a name it does not know, and it is case-sensitive: the
        // empty name, "White" and even "Pink" all give the white bits.
        QTest::newRow("empty") << QString() << white << 0xBEAF3078U;
        QTest::newRow("capital White") << u"White"_qs << white << 0xBEAF3078U;
        QTest::newRow("capital Pink") << u"Pink"_qs << white << 0xBEAF3078U;
        QTest::newRow("pink") << u"pink"_qs << QList<quint32> { 0xBD9B7D3A, 0xBE14D3BF, 0xBDF9E5F4 } << 0xBE6F5B84U;
        QTest::newRow("brown") << u"brown"_qs << QList<quint32> { 0xBDCB40F9, 0xBE4399F4, 0xBE2663AC } << 0xBEA42250U;
    }
    void samplesAreBitExact()
    {
        QFETCH(QString, kind);
        QFETCH(QList<quint32>, bits);
        QFETCH(quint32, tenThousandth);
        NoiseGenerator generator { 0 };
        const NoiseKind noise = NoiseGenerator::kindOf(kind);
        for (quint32 expected : bits) {
            // Bits are compared because QCOMPARE on floats is only approximate and would hide a
            // difference in the last rounding.
            QCOMPARE(std::bit_cast<quint32>(generator.sample(noise)), expected);
        }
        float sample = 0;
        // Three samples are already drawn, so 9,997 more follow and the last one kept is the
        // 10,000th.
        for (int i = int(bits.size()); i < 10'000; ++i) {
            sample = generator.sample(noise);
        }
        QCOMPARE(std::bit_cast<quint32>(sample), tenThousandth);
    }

    void filtersStayInRangeAndApart()
    {
        NoiseGenerator generator;
        for (int i = 0; i < 200000; ++i) {
            const float sample = generator.sample(NoiseKind::brown);
            QVERIFY(sample >= -1.0F && sample <= 1.0F);
            QVERIFY(generator.brown >= -1.0F && generator.brown <= 1.0F);
        }
        // This draw moves the pink memory off its starting point; the white draw below must then
        // leave both memories as they are.
        generator.sample(NoiseKind::pink);
        const float pink = generator.pink;
        const float brown = generator.brown;
        generator.sample(NoiseKind::white);
        QCOMPARE(generator.pink, pink);
        QCOMPARE(generator.brown, brown);
    }

    void presetTable()
    {
        const QList<SoundPreset> &all = SoundPreset::all();
        QCOMPARE(all.size(), 10);
        QSet<QString> ids;
        for (const SoundPreset &preset : all) {
            ids.insert(preset.id);
        }
        // A set drops duplicates, so ten entries mean that no two presets share an id.
        QCOMPARE(ids.size(), 10);
        QCOMPARE(all[4].id, u"rain"_qs);
        QCOMPARE(all[9].id, u"train"_qs);
        QCOMPARE(SoundPreset::shownRow(u"rain"), 4);
        QCOMPARE(SoundPreset::shownRow(u"balancedNoise"), 0);
        // "white" also gives row 4, where rain stands, so a result of 4 does not prove that the id
        // asked for was rain.
        QCOMPARE(SoundPreset::shownRow(u"white"), 4);
        // find gives null for an id it does not have, as "Rain" in the wrong case shows below, so
        // its result may be dereferenced only for ids known to be in the table.
        QCOMPARE(SoundPreset::find(u"rainOnRoof")->file, u"RainOnRoof"_qs);
        QVERIFY(SoundPreset::find(u"Rain") == nullptr);
        QCOMPARE(SoundPreset::find(u"balancedNoise")->noise, NoiseKind::pink);
        QCOMPARE(SoundPreset::find(u"darkNoise")->noise, NoiseKind::brown);
        QCOMPARE(SoundPreset::find(u"brightNoise")->noise, NoiseKind::white);
        QCOMPARE(SoundPreset::find(u"ocean")->noise, std::nullopt);
    }
};

QTEST_APPLESS_MAIN(NoiseGeneratorTest)
#include "NoiseGeneratorTest.moc"
