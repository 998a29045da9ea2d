#pragma once

#include <QStringView>
#include <cstdint>

// The colours of generated noise.
enum class NoiseKind
{
    white,
    pink,
    brown
};

// A seeded generator of noise, one sample per call, bit for bit the same from the same start.
// A plain value: the thread that renders owns its copy.
struct NoiseGenerator
{
    // Where every played stream starts.
    static constexpr std::uint64_t seed = 0x68616c766f726eULL;

    std::uint64_t state = seed;
    // The brown filter's integrator, kept within -1...1.
    float brown = 0.0F;
    // The pink filter's state, unclamped.
    float pink = 0.0F;

    // "brown" and "pink", exactly; every other text (the empty one included) is white.
    static NoiseKind kindOf(QStringView kind);

    // The next sample: white peaks at 0.35, pink and brown at 1. Advances `state` once and
    // changes only the filter of its own kind. Real-time safe. Each product is rounded to a float
    // before it is added, also where the processor has a fused multiply-add (every 64-bit ARM):
    // fused, the stream would no longer be bit for bit the same.
    [[gnu::optimize("fp-contract=off")]] float sample(NoiseKind kind)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint32_t high = std::uint32_t(state >> 32);
        const double uniform = double(high) / 4294967295.0;
        const float x = float((uniform + uniform) - 1.0);
        switch (kind) {
        case NoiseKind::brown: {
            const float b = clamp((x * 0.04F + brown) / 1.02F);
            brown = b;
            return clamp(3.0F * b);
        }
        case NoiseKind::pink: {
            const float p = x * 0.03F + pink * 0.97F;
            pink = p;
            return clamp(3.0F * p);
        }
        case NoiseKind::white:
            break;
        }
        return x * 0.35F;
    }

private:
    static float clamp(float value)
    {
        const float low = value > -1.0F ? value : -1.0F;
        return low < 1.0F ? low : 1.0F;
    }
};
