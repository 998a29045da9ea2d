/*
 * Renders hand-built buffer lists through the hv_gain functions and checks the samples and the
 * fault flag that remain. A Side owns the sample vectors, and its build() lays a raw list over
 * them, so a render writes straight into the vectors the test then reads. Gain, ramp and fault
 * persist in the state between renders, so each test creates its own. Outputs are prefilled with
 * values such as -1 or 9 that a correct render would not produce, which makes an unwritten sample
 * visible.
 */
#include "platform/audio/native/GainRenderer.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Buffers of one side of a cycle, each given as its channel count and its samples.
struct Side
{
    struct Buffer
    {
        uint32_t channels;
        std::vector<float> samples;
        // Bytes claimed; the samples' own size unless set.
        int bytes = -1;
        // Passes a null data pointer while the byte count still claims the samples' size; the
        // vector stays readable, to show that nothing was written to it.
        bool null = false;
    };
    std::vector<Buffer> buffers;
    std::vector<hv_audio_buffer> raw;
    hv_buffer_list list {};

    // The returned list points into this Side's own vectors. Call it again after changing or
    // copying a Side, since a copied raw or list would still point at the source's memory.
    const hv_buffer_list *build()
    {
        raw.clear();
        for (Buffer &buffer : buffers) {
            raw.push_back({ buffer.channels,
                buffer.bytes >= 0 ? uint32_t(buffer.bytes) : uint32_t(buffer.samples.size() * 4),
                buffer.null ? nullptr : buffer.samples.data() });
        }
        list = { uint32_t(raw.size()), raw.data() };
        return &list;
    }
};

using State = std::unique_ptr<hv_gain_state, decltype(&hv_gain_destroy)>;

State created()
{
    return State(hv_gain_create(), &hv_gain_destroy);
}

Side filled(uint32_t buffers, uint32_t channels, size_t frames, float value)
{
    Side side;
    for (uint32_t b = 0; b < buffers; ++b) {
        side.buffers.push_back({ channels, std::vector<float>(frames * channels, value) });
    }
    return side;
}

// The gain one frame of a never-prepared state renders at, read through a one-frame cycle.
float gainOf(hv_gain_state *state)
{
    // With an input of 1 the output sample is the gain itself; the -1 in the output would show a
    // render that wrote nothing.
    Side in = filled(1, 1, 1, 1.0F);
    Side out = filled(1, 1, 1, -1.0F);
    hv_gain_render(state, in.build(), out.build());
    return out.buffers[0].samples[0];
}

} // namespace

// Lets QTest keep whole Sides in the columns of a data table. QFETCH hands the test a copy, so
// build() is called only after the fetch.
Q_DECLARE_METATYPE(Side)

// The gain over buffer lists of every shape a device may hand it.
class GainRendererTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unpreparedStateSnapsToTarget()
    {
        State state = created();
        QCOMPARE(gainOf(state.get()), 1.0F);
        // Finite values are clamped to 0 to 1: 1.5 renders at 1, and -0.2 at 0.
        hv_gain_set(state.get(), 1.5F);
        QCOMPARE(gainOf(state.get()), 1.0F);
        hv_gain_set(state.get(), -0.2F);
        QCOMPARE(gainOf(state.get()), 0.0F);
        // Non-finite gains are ignored rather than clamped: infinity leaves the gain at the
        // earlier 0 instead of raising it to 1.
        hv_gain_set(state.get(), std::numeric_limits<float>::quiet_NaN());
        hv_gain_set(state.get(), std::numeric_limits<float>::infinity());
        QCOMPARE(gainOf(state.get()), 0.0F);
        hv_gain_set(state.get(), 0.5F);
        QCOMPARE(gainOf(state.get()), 0.5F);
    }

    void rampsOverFiveMilliseconds()
    {
        State state = created();
        // 5 ms at 48000 Hz is 240 frames, so the gain falls by 1/240 a frame. The first frame is
        // already one step below 1.
        hv_gain_prepare(state.get(), 1.0F, 48000.0);
        hv_gain_set(state.get(), 0.0F);
        Side in = filled(1, 1, 256, 1.0F);
        Side out = filled(1, 2, 256, -1.0F);
        hv_gain_render(state.get(), in.build(), out.build());
        const std::vector<float> &samples = out.buffers[0].samples;
        const float step = float(1.0 / 240.0);
        QCOMPARE(samples[0], 1.0F - step);
        QCOMPARE(samples[1], samples[0]);
        // Index 239 * 2 is the left sample of the 240th frame, still just above 0; from the next
        // frame on the gain is exactly 0.
        QVERIFY(samples[239 * 2] > 0.0F);
        QCOMPARE(samples[240 * 2], 0.0F);
        QCOMPARE(samples[255 * 2 + 1], 0.0F);
        QVERIFY(!hv_gain_faulted(state.get()));
    }

    // The step shows as the first frame's fall from 1 towards a target of 0.
    void preparesOnlyValidRates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<float>("firstFrame");
        // A refused rate leaves the state unprepared, so the gain jumps to the target and the
        // first frame is already 0.
        QTest::newRow("below") << 7999.9 << 0.0F;
        QTest::newRow("above") << 384000.1 << 0.0F;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0F;
        // The limits themselves are accepted: 5 ms is 40 frames at 8000 Hz, a step of 0.025, and
        // 1920 frames at 384000 Hz.
        QTest::newRow("lowest") << 8000.0 << 1.0F - 0.025F;
        QTest::newRow("highest") << 384000.0 << 1.0F - float(1.0 / 1920.0);
    }
    void preparesOnlyValidRates()
    {
        QFETCH(double, rate);
        QFETCH(float, firstFrame);
        State state = created();
        hv_gain_prepare(state.get(), 1.0F, rate);
        hv_gain_set(state.get(), 0.0F);
        QCOMPARE(gainOf(state.get()), firstFrame);
    }

    void unusableBuffersGiveSilenceAndStayFaulted_data()
    {
        QTest::addColumn<Side>("in");
        QTest::addColumn<Side>("out");
        QTest::newRow("three input channels") << filled(1, 3, 4, 1.0F) << filled(1, 2, 4, 1.0F);
        QTest::newRow("nine input buffers") << filled(9, 1, 4, 1.0F) << filled(1, 2, 4, 1.0F);
        QTest::newRow("nine output buffers") << filled(1, 2, 4, 1.0F) << filled(9, 1, 4, 1.0F);
        QTest::newRow("nine output channels") << filled(1, 2, 4, 1.0F) << filled(1, 9, 4, 1.0F);
        Side tenBytes = filled(1, 1, 4, 1.0F);
        // Ten bytes is two and a half floats, so the claimed size is not a whole number of
        // samples.
        tenBytes.buffers[0].bytes = 10;
        QTest::newRow("ten-byte buffer") << tenBytes << filled(1, 1, 4, 1.0F);
        QTest::newRow("512 and 256 frames") << filled(1, 2, 512, 1.0F) << filled(1, 2, 256, 1.0F);
        QTest::newRow("no output buffers") << filled(1, 1, 4, 1.0F) << Side();
        Side unequal = filled(2, 1, 4, 1.0F);
        // One input buffer keeps 4 frames and the other 3; buffers of one side must agree on their
        // length.
        unequal.buffers[1].samples.resize(3);
        QTest::newRow("unequal input buffers") << unequal << filled(1, 2, 4, 1.0F);
    }
    void unusableBuffersGiveSilenceAndStayFaulted()
    {
        QFETCH(Side, in);
        QFETCH(Side, out);
        State state = created();
        hv_gain_render(state.get(), in.build(), out.build());
        // The outputs started at 1, so zeros prove that the render cleared them. With no output
        // buffers, only the fault flag is tested.
        for (const Side::Buffer &buffer : out.buffers) {
            for (float sample : buffer.samples) {
                QCOMPARE(sample, 0.0F);
            }
        }
        QVERIFY(hv_gain_faulted(state.get()));
        Side goodIn = filled(1, 2, 4, 1.0F);
        Side goodOut = filled(1, 2, 4, 0.0F);
        hv_gain_render(state.get(), goodIn.build(), goodOut.build());
        // A fault does not stop later cycles: good buffers render at full gain again, while the
        // flag stays set.
        QCOMPARE(goodOut.buffers[0].samples[0], 1.0F);
        QVERIFY(hv_gain_faulted(state.get()));
    }

    void missingInputIsSilenceOnly()
    {
        State state = created();
        Side out = filled(2, 1, 8, 1.0F);
        hv_gain_render(state.get(), nullptr, out.build());
        Side empty;
        hv_gain_render(state.get(), empty.build(), out.build());
        for (const Side::Buffer &buffer : out.buffers) {
            QCOMPARE(buffer.samples, std::vector<float>(8, 0.0F));
        }
        QVERIFY(!hv_gain_faulted(state.get()));
        // Zero frames on both sides is a valid cycle, not a fault.
        Side none = filled(1, 1, 0, 1.0F);
        Side noneOut = filled(1, 1, 0, 1.0F);
        hv_gain_render(state.get(), none.build(), noneOut.build());
        QVERIFY(!hv_gain_faulted(state.get()));
    }

    void routesChannels()
    {
        State state = created();
        hv_gain_set(state.get(), 0.5F);
        // A stereo tap on a mono device: the mix of both sides.
        Side stereo;
        // The sides are averaged, then scaled: (0.2 + 0.6) / 2 * 0.5 = 0.2, and 1 and -1 cancel to
        // 0.
        stereo.buffers.push_back({ 2, { 0.2F, 0.6F, 1.0F, -1.0F } });
        Side mono = filled(1, 1, 2, 9.0F);
        hv_gain_render(state.get(), stereo.build(), mono.build());
        QCOMPARE(mono.buffers[0].samples, (std::vector<float> { 0.2F, 0.0F }));
        // A mono tap on a four-channel device: both sides, then silence.
        Side single;
        single.buffers.push_back({ 1, { 0.4F } });
        Side four = filled(1, 4, 1, 9.0F);
        hv_gain_render(state.get(), single.build(), four.build());
        QCOMPARE(four.buffers[0].samples, (std::vector<float> { 0.2F, 0.2F, 0.0F, 0.0F }));
        // Interleaved and planar outputs receive the same samples; a null buffer is skipped.
        Side planar = filled(2, 1, 2, 9.0F);
        planar.buffers[1].null = true;
        hv_gain_render(state.get(), stereo.build(), planar.build());
        // The first planar buffer gets the left channel alone, 0.2 and 1.0 halved, although the
        // buffer for the right one is null.
        QCOMPARE(planar.buffers[0].samples, (std::vector<float> { 0.1F, 0.5F }));
        QCOMPARE(planar.buffers[1].samples, (std::vector<float> { 9.0F, 9.0F }));
    }

    void nonFiniteSamplesBecomeZero()
    {
        State state = created();
        Side in;
        // The gain is still 1, so finite samples pass unchanged and only the NaN and the infinity
        // are replaced, each in its own place.
        in.buffers.push_back({ 1, { 0.5F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5F } });
        Side out = filled(1, 1, 4, 9.0F);
        hv_gain_render(state.get(), in.build(), out.build());
        QCOMPARE(out.buffers[0].samples, (std::vector<float> { 0.5F, 0.0F, 0.0F, -0.5F }));
    }

    void nullStateAndListsAreHarmless()
    {
        hv_gain_set(nullptr, 0.5F);
        hv_gain_prepare(nullptr, 0.5F, 48000.0);
        QVERIFY(!hv_gain_faulted(nullptr));
        Side out = filled(1, 1, 2, 9.0F);
        hv_gain_render(nullptr, nullptr, out.build());
        // Without a state the output is left as it was, not silenced.
        QCOMPARE(out.buffers[0].samples[0], 9.0F);
        State state = created();
        hv_gain_render(state.get(), nullptr, nullptr);
        hv_gain_destroy(nullptr);
    }
};

QTEST_APPLESS_MAIN(GainRendererTest)
#include "GainRendererTest.moc"
