/*
 * Synthesises endless stereo ambience from random noise, filters and short fading voices. The
 * constructor sets the gain and filters for one kind of sound; render then builds each frame from
 * that kind's own function plus the sounding voices, scaled and bounded. Once per block of 32
 * frames, control moves the slow values, which spares costly work on each frame. Filters lie in
 * pairs, the even index for the left side and the odd for the right. State carries over between
 * render calls, so consecutive buffers join without a break, and one object must not render on two
 * threads at once.
 */
#include "model/audio/AmbientGenerator.h"

#include <cmath>

namespace {

constexpr float pi = 3.14159265F;
constexpr float twoPi = 2.0F * pi;
constexpr float frameSeconds = 1.0F / float(AmbientGenerator::rate);
// Frames between two changes of the slow controls.
constexpr int blockFrames = 32;
constexpr float blockSeconds = float(blockFrames) * frameSeconds;
// A voice quieter than this has ended.
constexpr float silent = 1.0e-4F;

// Keeps a sample within -1...1, bending only the loudest peaks.
float bounded(float x)
{
    // Up to 0.8 the sample is unchanged. Above that tanh takes over with the same slope, so there
    // is no kink at the join: 1.0 becomes about 0.95, and larger peaks approach 1 without passing
    // it.
    const float size = std::fabs(x);
    if (size <= 0.8F) {
        return x;
    }
    const float bent = 0.8F + 0.2F * std::tanh((size - 0.8F) / 0.2F);
    return x < 0 ? -bent : bent;
}

// How much of one sample an exponential fade of `seconds` keeps each frame.
float fadeOf(float seconds)
{
    // After the given time the amplitude has fallen to 1/e, about 37 percent. The time must be
    // above zero.
    return std::exp(-frameSeconds / seconds);
}

} // namespace

void AmbientGenerator::Smoother::setCutoff(float hertz)
{
    // The usual coefficient of a one-pole low pass: near 0 for a low cutoff, which follows the
    // input slowly, and near 1 for a high one.
    coefficient = 1.0F - std::exp(-twoPi * hertz * frameSeconds);
}

AmbientGenerator::AmbientGenerator(AmbientKind kind, std::uint64_t start)
    : m_kind(kind)
    , m_random { start }
{
    // The kinds about as loud as one another, a little below the noise presets.
    static constexpr std::array<float, 7> gains { 1.4F, 1.8F, 2.0F, 1.2F, 2.2F, 1.7F, 1.3F };
    // The enum's numeric value is the index, so the table needs one entry per kind, in the order
    // the enum declares them.
    m_gain = gains[std::size_t(kind)];
    for (std::size_t i = 0; i < m_drift.size(); ++i) {
        m_drift[i] = m_random.unit();
        m_drifting[i] = m_random.unit();
        // With nothing left to wait, the first event falls in the first frame of the kinds that
        // use these counters.
        m_until[i] = 0.0F;
    }
    switch (kind) {
    case AmbientKind::ocean:
        for (std::size_t side = 0; side < 2; ++side) {
            m_waveLength[side] = m_random.between(7.0F, 11.0F);
            // The sides are a little apart, and the sound starts as a wave rises.
            m_wave[side] = m_waveLength[side] * (0.1F + 0.05F * float(side));
            m_waveHeight[side] = m_random.between(0.6F, 1.0F);
            m_swell[side].setCutoff(3.0F);
            // Starts close to the 0.22 floor used in ocean, so the sea does not fade in from
            // silence. Filters 0 to 3 get their cutoffs in control, from this swell.
            m_swell[side].value = 0.2F;
            m_filters[4 + side].setCutoff(1200.0F);
        }
        break;
    case AmbientKind::rain:
        for (std::size_t side = 0; side < 2; ++side) {
            // rain subtracts the second pair from the first, which leaves a band between about 600
            // and 7000 Hz.
            m_filters[side].setCutoff(7000.0F);
            m_filters[2 + side].setCutoff(600.0F);
        }
        break;
    case AmbientKind::rainOnRoof:
        for (std::size_t side = 0; side < 2; ++side) {
            m_filters[side].setCutoff(1800.0F);
            m_filters[2 + side].setCutoff(120.0F);
            m_filters[4 + side].setCutoff(300.0F);
        }
        break;
    case AmbientKind::stream:
        for (std::size_t side = 0; side < 2; ++side) {
            // A starting value; control replaces it as the water churns.
            m_filters[side].setCutoff(1100.0F);
            m_filters[2 + side].setCutoff(250.0F);
            m_filters[4 + side].setCutoff(3000.0F);
        }
        break;
    case AmbientKind::fire:
        for (std::size_t side = 0; side < 2; ++side) {
            // The first two pairs share a cutoff because fire runs them in series, which cuts the
            // highs more steeply than one filter would.
            m_filters[side].setCutoff(350.0F);
            m_filters[2 + side].setCutoff(350.0F);
            m_filters[4 + side].setCutoff(2500.0F);
        }
        break;
    case AmbientKind::night:
        for (std::size_t side = 0; side < 2; ++side) {
            m_filters[side].setCutoff(400.0F);
            m_filters[2 + side].setCutoff(400.0F);
        }
        for (std::size_t cricket = 0; cricket < m_song.size(); ++cricket) {
            m_songLength[cricket] = m_random.between(0.55F, 0.95F);
            // Each cricket begins at a random point of its song, so they do not chirp together.
            m_song[cricket] = m_random.between(0.0F, m_songLength[cricket]);
        }
        break;
    case AmbientKind::train:
        for (std::size_t side = 0; side < 2; ++side) {
            m_filters[side].setCutoff(120.0F);
            m_filters[2 + side].setCutoff(120.0F);
            m_filters[4 + side].setCutoff(900.0F);
            m_filters[6 + side].setCutoff(250.0F);
        }
        m_railLength = 1.05F;
        break;
    }
}

// stereo needs room for 2 * frames floats, left and right interleaved.
void AmbientGenerator::render(float *stereo, qsizetype frames)
{
    for (qsizetype i = 0; i < frames; ++i) {
        // Counts 31 down to 0, so control runs once in 32 frames. The count outlives the call, so
        // the spacing does not depend on the buffer size.
        if (m_block-- <= 0) {
            m_block = blockFrames - 1;
            control();
        }
        float left = 0.0F;
        float right = 0.0F;
        // Runs before voicesInto, so a voice started in this frame is heard in this frame.
        frame(left, right);
        voicesInto(left, right);
        stereo[2 * i] = bounded(left * m_gain);
        stereo[2 * i + 1] = bounded(right * m_gain);
    }
}

void AmbientGenerator::control()
{
    // Drifts 0 and 1 wander over seconds, 2 and 3 within tens of milliseconds.
    static constexpr std::array<float, 4> every { 2.5F, 4.0F, 0.04F, 0.12F };
    // The share of the remaining distance covered per block. With 0.05, a drift has covered about
    // 64 percent of the way after 20 blocks.
    static constexpr std::array<float, 4> follow { 0.0005F, 0.0003F, 0.05F, 0.02F };
    for (std::size_t i = 0; i < m_drift.size(); ++i) {
        // The chance per block is the block's length over the wanted interval, so drift 0 gets a
        // new target every 2.5 seconds on average, at irregular moments.
        if (m_random.unit() < blockSeconds / every[i]) {
            m_drifting[i] = m_random.unit();
        }
        m_drift[i] += (m_drifting[i] - m_drift[i]) * follow[i];
    }
    for (std::size_t i = 0; i < m_sounding; ++i) {
        Voice &voice = m_voices[i];
        if (voice.glide != 1.0F) {
            // step is the angle turned per frame. The cached cosine and sine must be renewed with
            // it, or voicesInto would go on playing the old pitch.
            voice.step *= voice.glide;
            voice.turnCos = std::cos(voice.step);
            voice.turnSin = std::sin(voice.step);
        }
        // Rounding would slowly change the circle's size.
        const float size = std::sqrt(voice.x * voice.x + voice.y * voice.y);
        if (size > 0.0F) {
            voice.x /= size;
            voice.y /= size;
        }
    }
    switch (m_kind) {
    case AmbientKind::ocean:
        // A wave's roar brightens as it breaks.
        for (std::size_t side = 0; side < 2; ++side) {
            const float swell = m_swell[side].value;
            // Squaring the swell keeps the sound dark until the wave breaks: a swell of 0.22 gives
            // about 257 Hz, a swell of 1 gives 1780 Hz.
            const float cutoff = 180.0F + 1600.0F * swell * swell;
            m_filters[side].setCutoff(cutoff);
            m_filters[2 + side].setCutoff(cutoff);
        }
        break;
    case AmbientKind::stream:
        for (std::size_t side = 0; side < 2; ++side) {
            // Ranges from 800 to 1700 Hz as the drift goes from 0 to 1. Each side follows its own
            // drift.
            m_filters[side].setCutoff(800.0F + 900.0F * m_drift[2 + side]);
        }
        break;
    default:
        break;
    }
}

float AmbientGenerator::nextEvent(float perSecond)
{
    // Waits between events that come at random at a steady rate.
    return -std::log(1.0F - m_random.unit()) * float(rate) / perSecond;
}

AmbientGenerator::Voice AmbientGenerator::placed(float amplitude, float decaySeconds, float noise)
{
    // Fills in place, fade and noise share; callers then set the filters and pitch they need
    // before startVoice. Place 0 is fully left and 1 fully right. Cosine and sine keep the total
    // power equal in between, with about 0.71 on both sides at the centre. A noise of 1 is pure
    // noise, 0 a pure tone.
    Voice voice;
    const float place = m_random.unit();
    voice.amplitude = amplitude;
    voice.decay = fadeOf(decaySeconds);
    voice.left = std::cos(place * pi / 2);
    voice.right = std::sin(place * pi / 2);
    voice.noise = noise;
    return voice;
}

void AmbientGenerator::startVoice(const Voice &voice)
{
    // Works on a copy because glide and the cached turn are changed here. A glide of 1.0001 per
    // frame becomes about 1.0032 per block.
    Voice started = voice;
    // The glide given per frame works once a control block.
    started.glide = std::pow(voice.glide, float(blockFrames));
    started.turnCos = std::cos(voice.step);
    started.turnSin = std::sin(voice.step);
    if (m_sounding < m_voices.size()) {
        // The first m_sounding entries are the live voices; those behind them are free.
        m_voices[m_sounding++] = started;
        return;
    }
    // The quietest voice gives way when all sound.
    Voice *quietest = &m_voices[0];
    for (Voice &candidate : m_voices) {
        if (candidate.amplitude < quietest->amplitude) {
            quietest = &candidate;
        }
    }
    // A new voice no louder than the quietest is dropped. Otherwise the quietest is cut off, where
    // the break is least noticeable.
    if (quietest->amplitude < started.amplitude) {
        *quietest = started;
    }
}

void AmbientGenerator::voicesInto(float &left, float &right)
{
    for (std::size_t i = 0; i < m_sounding;) {
        Voice &voice = m_voices[i];
        if (voice.amplitude < silent) {
            // The last live voice fills the gap, and i stays put so that the moved voice is also
            // played in this frame. The order of voices is therefore not kept.
            voice = m_voices[--m_sounding];
            continue;
        }
        const float noise = m_random.bipolar();
        // Both filters must hear the same noise: their difference is the band between the lower
        // and the upper cutoff.
        const float band = voice.upper(noise) - voice.lower(noise);
        const float tone = voice.y;
        // Turns the point (x, y) by one step around a circle, so that y traces a sine without a
        // call to sin per frame. The new x waits in a local because the next line still needs the
        // old one.
        const float x = voice.x * voice.turnCos - voice.y * voice.turnSin;
        voice.y = voice.x * voice.turnSin + voice.y * voice.turnCos;
        voice.x = x;
        const float sample = voice.amplitude * (voice.noise * band * 3.0F + (1.0F - voice.noise) * tone);
        // A voice of amplitude 0.3 takes about 8 fade times to sink below the silent limit, so a
        // fade of 0.07 seconds sounds for roughly 0.56 seconds.
        voice.amplitude *= voice.decay;
        left += sample * voice.left;
        right += sample * voice.right;
        ++i;
    }
}

void AmbientGenerator::frame(float &left, float &right)
{
    switch (m_kind) {
    case AmbientKind::ocean:
        ocean(left, right);
        break;
    case AmbientKind::rain:
        rain(left, right, false);
        break;
    case AmbientKind::rainOnRoof:
        rain(left, right, true);
        break;
    case AmbientKind::stream:
        stream(left, right);
        break;
    case AmbientKind::fire:
        fire(left, right);
        break;
    case AmbientKind::night:
        night(left, right);
        break;
    case AmbientKind::train:
        train(left, right);
        break;
    }
}

void AmbientGenerator::ocean(float &left, float &right)
{
    float out[2];
    for (std::size_t side = 0; side < 2; ++side) {
        m_wave[side] += frameSeconds;
        if (m_wave[side] >= m_waveLength[side]) {
            // Subtracting keeps the overshoot, so timing errors do not add up. Length and height
            // change here alone, at the end of a wave, and hold for the whole of the next.
            m_wave[side] -= m_waveLength[side];
            m_waveLength[side] = m_random.between(7.0F, 11.0F);
            m_waveHeight[side] = m_random.between(0.6F, 1.0F);
        }
        // The swell rises slowly, the wave breaks at once, then the wash runs out.
        const float place = m_wave[side] / m_waveLength[side];
        // Flat at both ends, so the rise and the break meet without a corner. A 10 second wave
        // climbs to 0.3 by 3.5 seconds, reaches 1 at 4.2 and then fades to about 0.07.
        const auto smooth = [](float x) { return x * x * (3.0F - 2.0F * x); };
        float shape = 0.0F;
        if (place < 0.35F) {
            shape = 0.3F * smooth(place / 0.35F);
        } else if (place < 0.42F) {
            shape = 0.3F + 0.7F * smooth((place - 0.35F) / 0.07F);
        } else {
            shape = std::exp(-(place - 0.42F) * m_waveLength[side] / 2.2F);
        }
        // The floor of 0.22 keeps the sea audible between waves, and the smoothing softens the
        // small jump where one wave ends and the next starts.
        const float swell = m_swell[side](0.22F + 0.78F * m_waveHeight[side] * shape);
        const float noise = m_random.bipolar();
        const float roar = m_filters[2 + side](m_filters[side](noise));
        const float hiss = noise - m_filters[4 + side](noise);
        // The cube holds the hiss back until the wave breaks: at half swell it has an eighth of
        // its full level.
        out[side] = roar * swell * 1.5F + hiss * swell * swell * swell * 0.05F;
    }
    left += out[0];
    right += out[1];
}

void AmbientGenerator::rain(float &left, float &right, bool roof)
{
    // Goes from 0.85 to 1.15 and scales both the bed and the rate of drops, so louder rain is also
    // denser.
    const float steady = 0.85F + 0.3F * m_drift[0];
    for (std::size_t side = 0; side < 2; ++side) {
        const float noise = m_random.bipolar();
        float bed = m_filters[side](noise) - m_filters[2 + side](noise);
        if (roof) {
            // Heard through a roof: muffled, with the roof's own low drumming.
            bed = bed * 0.22F + m_filters[4 + side](m_random.bipolar()) * 0.35F;
        } else {
            bed *= 0.12F;
        }
        (side == 0 ? left : right) += bed * steady;
    }
    if ((m_until[0] -= 1.0F) <= 0.0F) {
        m_until[0] = nextEvent(roof ? 45.0F * steady : 150.0F * steady);
        // The powers below make loud drops rare. In open rain a size of 0.5 gives an amplitude of
        // about 0.04, against 0.32 at the top.
        const float size = m_random.unit();
        if (roof) {
            // A drop on the roof: a thud with the ring of the roof under it.
            Voice thud = placed(0.04F + 0.3F * size * size * size, m_random.between(0.015F, 0.05F), 0.4F);
            thud.upper.setCutoff(1500.0F);
            thud.lower.setCutoff(60.0F);
            thud.step = twoPi * m_random.between(180.0F, 700.0F) * frameSeconds;
            thud.glide = 0.99999F;
            startVoice(thud);
        } else {
            // A drop: a click, and the small bubble it makes ringing up.
            Voice drop = placed(0.02F + 0.3F * size * size * size * size, m_random.between(0.002F, 0.008F), 0.6F);
            drop.upper.setCutoff(9000.0F);
            drop.lower.setCutoff(1500.0F);
            // Drawing between logarithms gives equal musical intervals equal chances, so half the
            // drops lie below about 3160 Hz rather than 3500.
            drop.step = twoPi * std::exp(m_random.between(std::log(2000.0F), std::log(5000.0F))) * frameSeconds;
            drop.glide = 1.00005F;
            startVoice(drop);
        }
    }
    // roof is tested first, so open rain leaves this counter alone.
    if (roof && (m_until[1] -= 1.0F) <= 0.0F) {
        // Now and then a drip from the gutter.
        m_until[1] = nextEvent(1.3F);
        Voice drip = placed(m_random.between(0.1F, 0.22F), 0.04F, 0.1F);
        drip.upper.setCutoff(4000.0F);
        drip.lower.setCutoff(600.0F);
        drip.step = twoPi * m_random.between(900.0F, 1600.0F) * frameSeconds;
        drip.glide = 1.0001F;
        startVoice(drip);
    }
}

void AmbientGenerator::stream(float &left, float &right)
{
    for (std::size_t side = 0; side < 2; ++side) {
        const float noise = m_random.bipolar();
        const float water = m_filters[side](noise) - m_filters[2 + side](noise);
        // What the low pass leaves out is the part above about 3000 Hz.
        const float spray = noise - m_filters[4 + side](noise);
        // The water's surface churns: its level changes many times a second.
        const float churn = 0.6F + 0.8F * m_drift[2 + side];
        (side == 0 ? left : right) += water * churn * 0.28F + spray * 0.015F;
    }
    if ((m_until[0] -= 1.0F) <= 0.0F) {
        m_until[0] = nextEvent(28.0F);
        // A bubble rising to the surface rings higher as it goes.
        const float size = m_random.unit();
        Voice bubble = placed(0.03F + 0.12F * size * size, m_random.between(0.01F, 0.04F), 0.05F);
        bubble.upper.setCutoff(3000.0F);
        bubble.lower.setCutoff(300.0F);
        bubble.step = twoPi * std::exp(m_random.between(std::log(350.0F), std::log(1400.0F))) * frameSeconds;
        // The upper limit raises the pitch by about 35 percent in 1000 frames, the lower one by
        // about 8.
        bubble.glide = m_random.between(1.00008F, 1.0003F);
        startVoice(bubble);
    }
}

void AmbientGenerator::fire(float &left, float &right)
{
    // The flames flicker a few times a second.
    const float flicker = 0.6F + 0.4F * m_drift[2];
    for (std::size_t side = 0; side < 2; ++side) {
        const float noise = m_random.bipolar();
        const float roar = m_filters[2 + side](m_filters[side](noise));
        const float hiss = noise - m_filters[4 + side](noise);
        (side == 0 ? left : right) += (roar * 1.6F + hiss * 0.012F) * flicker;
    }
    // The rate runs from 6 to 40 a second with the square of the slow drift 0, so it stays low for
    // most of the range and climbs steeply near the top.
    if ((m_until[0] -= 1.0F) <= 0.0F) {
        // Crackles come in bursts as the wood catches.
        m_until[0] = nextEvent(6.0F + 34.0F * m_drift[0] * m_drift[0]);
        const float size = m_random.unit();
        // A noise share of 1 silences the tone, so no pitch is set. The fifth power keeps most
        // crackles faint: a size of 0.5 gives about 0.06, the top 0.45.
        Voice crackle = placed(0.05F + 0.4F * size * size * size * size * size, m_random.between(0.0006F, 0.003F), 1.0F);
        crackle.upper.setCutoff(12000.0F);
        crackle.lower.setCutoff(1500.0F);
        startVoice(crackle);
    }
    if ((m_until[1] -= 1.0F) <= 0.0F) {
        // A knot pops.
        m_until[1] = nextEvent(0.6F);
        Voice pop = placed(m_random.between(0.25F, 0.5F), m_random.between(0.004F, 0.01F), 0.8F);
        pop.upper.setCutoff(6000.0F);
        pop.lower.setCutoff(300.0F);
        pop.step = twoPi * m_random.between(250.0F, 600.0F) * frameSeconds;
        startVoice(pop);
    }
}

void AmbientGenerator::night(float &left, float &right)
{
    // A light wind in gusts under the crickets.
    const float gust = 0.3F + 0.7F * m_drift[0];
    for (std::size_t side = 0; side < 2; ++side) {
        const float wind = m_filters[2 + side](m_filters[side](m_random.bipolar()));
        (side == 0 ? left : right) += wind * gust * 0.6F;
    }
    // Each cricket chirps three pulses of its own tone, over and over, the far ones fainter.
    static constexpr std::array<float, 3> tone { 4300.0F, 4750.0F, 5100.0F };
    static constexpr std::array<float, 3> loudness { 0.08F, 0.05F, 0.03F };
    static constexpr std::array<float, 3> place { 0.2F, 0.8F, 0.5F };
    constexpr float pulse = 0.016F;
    constexpr float pulseEvery = 0.03F;
    for (std::size_t cricket = 0; cricket < m_song.size(); ++cricket) {
        m_carrier[cricket] += twoPi * tone[cricket] * frameSeconds;
        // Wrapping keeps the phase small, where a float is still precise. It runs on through the
        // silences too, as the later checks skip only the sound.
        if (m_carrier[cricket] > twoPi) {
            m_carrier[cricket] -= twoPi;
        }
        m_song[cricket] += frameSeconds;
        if (m_song[cricket] >= m_songLength[cricket]) {
            m_song[cricket] -= m_songLength[cricket];
            // A fresh length for each song keeps the crickets from settling into a common rhythm.
            m_songLength[cricket] = m_random.between(0.55F, 0.95F);
        }
        const float at = m_song[cricket];
        // The three pulses fill the first 0.09 seconds; the rest of the song, at least 0.46
        // seconds, is silent.
        if (at >= 3 * pulseEvery) {
            continue;
        }
        const float within = std::fmod(at, pulseEvery);
        if (within >= pulse) {
            continue;
        }
        // The squared sine starts and ends each pulse at zero, which avoids clicks. At 0.038
        // seconds, within is 0.008, the middle of the second pulse and its peak.
        const float envelope = std::sin(pi * within / pulse);
        const float sound = loudness[cricket] * envelope * envelope * std::sin(m_carrier[cricket]);
        left += sound * std::cos(place[cricket] * pi / 2);
        right += sound * std::sin(place[cricket] * pi / 2);
    }
}

void AmbientGenerator::train(float &left, float &right)
{
    // The carriage rumbles and sways.
    const float sway = 0.85F + 0.15F * m_drift[0];
    for (std::size_t side = 0; side < 2; ++side) {
        const float noise = m_random.bipolar();
        const float rumble = m_filters[2 + side](m_filters[side](noise));
        const float body = m_filters[4 + side](noise) - m_filters[6 + side](noise);
        (side == 0 ? left : right) += (rumble * 2.4F + body * 0.06F) * sway;
    }
    // Each rail joint is met by the two wheels of one bogie, then by those of the next.
    static constexpr std::array<float, 4> joints { 0.0F, 0.115F, 0.5F, 0.615F };
    m_rail += frameSeconds;
    // The second bogie comes half a rail after the first. On a rail of 1.05 seconds the four hits
    // fall at 0, 0.115, 0.525 and 0.64.
    const float due = m_joint < 2 ? joints[std::size_t(m_joint)] : m_railLength * 0.5F + joints[std::size_t(m_joint)] - 0.5F;
    if (m_rail < due) {
        return;
    }
    const float strength = m_random.between(0.8F, 1.2F);
    Voice thump = placed(0.3F * strength, 0.07F, 0.25F);
    // Replaces the random place from placed, so the two wheels of a bogie lean to opposite sides
    // at equal power.
    thump.left = m_joint % 2 == 0 ? 0.8F : 0.6F;
    thump.right = m_joint % 2 == 0 ? 0.6F : 0.8F;
    thump.upper.setCutoff(600.0F);
    thump.lower.setCutoff(40.0F);
    thump.step = twoPi * m_random.between(55.0F, 75.0F) * frameSeconds;
    startVoice(thump);
    Voice click = placed(0.06F * strength, 0.006F, 1.0F);
    click.upper.setCutoff(5000.0F);
    click.lower.setCutoff(1200.0F);
    startVoice(click);
    if (++m_joint == int(joints.size())) {
        m_joint = 0;
        // Uses the old length, so it must come before the new draw. After a hit at 0.64 the clock
        // goes to about -0.41, and the rest of the rail passes before the next joint at 0.
        m_rail -= m_railLength;
        m_railLength = m_random.between(1.03F, 1.07F);
    }
}
