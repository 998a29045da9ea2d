#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>

// The ambient sounds of the presets, each made here from noise and simple models of what makes
// it: waves, drops, bubbles, crackles, crickets, wheels on rail joints.
enum class AmbientKind
{
    ocean,
    rain,
    stream,
    fire,
    night,
    rainOnRoof,
    train
};

// A seeded generator of one ambient sound: endless interleaved stereo at 44.1 kHz, the same
// samples from the same seed. It never repeats a stretch, so it has no loop point to hear. A
// plain value: the thread that renders owns it, and rendering allocates nothing, takes no lock
// and makes no system call.
class AmbientGenerator
{
public:
    static constexpr int rate = 44100;
    static constexpr std::uint64_t seed = 0x68616c766f726eULL;

    explicit AmbientGenerator(AmbientKind kind, std::uint64_t start = seed);

    AmbientKind kind() const { return m_kind; }
    // Writes `frames` frames of left and right samples, each within -1...1.
    void render(float *stereo, qsizetype frames);

    // A uniform random source of its own, kept in the generator.
    struct Random
    {
        std::uint64_t state;

        std::uint32_t next()
        {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return std::uint32_t(state >> 32);
        }
        // 0 (included) to 1 (excluded).
        float unit() { return float(next() >> 8) * (1.0F / 16777216.0F); }
        // -1 to 1.
        float bipolar() { return unit() * 2.0F - 1.0F; }
        float between(float low, float high) { return low + (high - low) * unit(); }
    };

    // A one-pole low-pass filter.
    struct Smoother
    {
        float coefficient = 1.0F;
        float value = 0.0F;

        void setCutoff(float hertz);
        float operator()(float input) { return value += coefficient * (input - value); }
    };

    // One short sound: a burst of band-limited noise and a tone that glides, each fading away.
    struct Voice
    {
        float amplitude = 0.0F;
        float decay = 0.0F;
        float left = 0.0F;
        float right = 0.0F;
        // How much of it is noise, the rest tone.
        float noise = 0.0F;
        Smoother upper;
        Smoother lower;
        // The tone's pitch in radians a frame, and how much it grows each control block.
        float step = 0.0F;
        float glide = 1.0F;
        // The tone turns as a point on a circle: cheaper than a sine every frame.
        float x = 1.0F;
        float y = 0.0F;
        float turnCos = 1.0F;
        float turnSin = 0.0F;
    };

private:
    // How the sound of one kind changes over a block of frames, and what starts in it.
    void control();
    void startVoice(const Voice &voice);
    void voicesInto(float &left, float &right);
    // The time until the next of events that come `perSecond` on average, in frames.
    float nextEvent(float perSecond);
    // A voice placed at a random spot between the sides.
    Voice placed(float amplitude, float decaySeconds, float noise);

    void frame(float &left, float &right);
    void ocean(float &left, float &right);
    void rain(float &left, float &right, bool roof);
    void stream(float &left, float &right);
    void fire(float &left, float &right);
    void night(float &left, float &right);
    void train(float &left, float &right);

    AmbientKind m_kind;
    float m_gain = 1.0F;
    Random m_random;
    // The sounding voices come first.
    std::array<Voice, 48> m_voices {};
    std::size_t m_sounding = 0;
    // Beds of noise per side, and the filters that shape them.
    std::array<Smoother, 8> m_filters {};
    // Slow changes: a drift per purpose, and the frames until the next event of each kind.
    std::array<float, 4> m_drift {};
    std::array<float, 4> m_drifting {};
    std::array<float, 4> m_until {};
    // Ocean: each side's place in its wave, the wave's length and height, and its swell.
    std::array<float, 2> m_wave {};
    std::array<float, 2> m_waveLength {};
    std::array<float, 2> m_waveHeight {};
    std::array<Smoother, 2> m_swell {};
    // Night: each cricket's place in its song.
    std::array<float, 3> m_song {};
    std::array<float, 3> m_songLength {};
    std::array<float, 3> m_carrier {};
    // Train: the place on the rail, and the length of a rail at the train's speed.
    float m_rail = 0.0F;
    float m_railLength = 0.0F;
    int m_joint = 0;
    int m_block = 0;
};
