// The card's voices as heard at its output: pitch, volume, ramps, pan, ends and loops.
#include <cmath>

#include "tests/pc/gf1_fixture.h"

namespace {

constexpr std::uint32_t sample_at = 0x1000;

// Rising zero crossings of the left channel.
int rising_crossings(const std::vector<std::int16_t>& out)
{
    int n = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        if (out[i - 2] < 0 && out[i] >= 0) ++n;
    return n;
}

// The hardware's gain of a volume word: (256 + mantissa) x 2^exponent / 2^24.
double gain_of(std::uint16_t word)
{
    const int i = word >> 4;
    return (256.0 + (i & 255)) * std::pow(2.0, i >> 8) / 16777216.0;
}

class Voices : public Gf1Test {
protected:
    void SetUp() override
    {
        Gf1Test::SetUp();
        power_up();
    }
    // A loop of constant bytes: the output is the gain at work on a steady level.
    void steady_loop(std::uint8_t level, std::uint16_t volume, std::uint8_t pan)
    {
        for (std::uint32_t a = 0; a < 64; ++a) poke(sample_at + a, level);
        play(0, sample_at, sample_at, sample_at + 32, 1024, 0x08, volume, pan);
    }
    // Left and right of the last frame rendered by frame k.
    std::pair<int, int> level_at(std::int64_t k)
    {
        at_frame(k);
        const std::vector<std::int16_t> out = take();
        return {out[out.size() - 2], out[out.size() - 1]};
    }
};

struct PitchCase {
    std::uint16_t frequency;
};

class Pitch : public Voices, public testing::WithParamInterface<PitchCase> {};

TEST_P(Pitch, LoopingSamplePlaysAtFrequencyOver1024TimesTheFrameRate)
{
    // A square wave with a period of 32 bytes, looped.
    constexpr int period = 32;
    for (std::uint32_t a = 0; a < period; ++a) poke(sample_at + a, a < period / 2 ? 0x60 : 0xA0);
    poke(sample_at + period, 0x60);
    play(0, sample_at, sample_at, sample_at + period, GetParam().frequency, 0x08, 0xFFF0, 0);
    take();
    at_frame(20 * 44100);
    const std::vector<std::int16_t> out = take();
    const double bytes_per_second = rising_crossings(out) * period / 20.0;
    const double expected = GetParam().frequency / 1024.0 * 44100.0;
    EXPECT_NEAR(bytes_per_second, expected, expected * 0.001 + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Pitch, testing::Values(PitchCase{194}, PitchCase{512}, PitchCase{2048}));

struct VolumeCase {
    std::uint16_t word;
};

class Volume : public Voices, public testing::WithParamInterface<VolumeCase> {};

TEST_P(Volume, FollowsTheLogarithmicGainWithHalfScalePerVoice)
{
    steady_loop(0x40, GetParam().word, 0);  // far left: the left side is not attenuated
    const auto [left, right] = level_at(100);
    const double expected = 16384.0 * gain_of(GetParam().word) / 2.0;
    EXPECT_NEAR(left, expected, 1.0);
    EXPECT_EQ(right, 0);
}

INSTANTIATE_TEST_SUITE_P(Words, Volume,
                         testing::Values(VolumeCase{0xFFF0}, VolumeCase{0xF880}, VolumeCase{0xC000},
                                         VolumeCase{0x0E00}));

TEST_F(Voices, SilentVolumeWordGivesNoOutputAtAll)
{
    steady_loop(0x7F, 0x0E00, 7);
    at_frame(1000);
    for (const std::int16_t s : take()) ASSERT_EQ(s, 0);
}

struct PanCase {
    std::uint8_t pan;
};

class Pan : public Voices, public testing::WithParamInterface<PanCase> {};

// The log-volume attenuation meets the square-root law to within the gain curve's
// piecewise-linear mantissa (a few per cent).
TEST_P(Pan, SplitsTheVoiceWithAboutTheSquareRootLaw)
{
    steady_loop(0x40, 0xFFF0, 0);
    const int full = level_at(10).first;
    ASSERT_GT(full, 8000);
    voice(0);
    reg8(0x0C, GetParam().pan);
    const auto [left, right] = level_at(20);
    const double p = GetParam().pan;
    EXPECT_NEAR(left, full * std::sqrt((15 - p) / 15), full * 0.07);
    EXPECT_NEAR(right, full * std::sqrt(p / 15), full * 0.07);
    if (p == 0) { EXPECT_EQ(right, 0); }
    if (p == 15) { EXPECT_EQ(left, 0); }
}

INSTANTIATE_TEST_SUITE_P(Positions, Pan, testing::Values(PanCase{0}, PanCase{7}, PanCase{15}, PanCase{3}));

struct RampCase {
    std::uint8_t rate;
    std::uint8_t control;    // 0 up, 40h down
    std::uint16_t initial;   // 12-bit volume before the ramp
    std::uint8_t low, high;  // ramp start and end registers
    int frames;
    int expected_volume;
    bool finished;
};

class Ramp : public Voices, public testing::WithParamInterface<RampCase> {};

TEST_P(Ramp, StepsOncePerPeriodAndStopsOnItsBound)
{
    const RampCase c = GetParam();
    at_frame(10);
    voice(0);
    reg16(0x09, static_cast<std::uint16_t>(c.initial << 4));
    reg8(0x06, c.rate);
    reg8(0x07, c.low);
    reg8(0x08, c.high);
    reg8(0x0D, c.control);
    at_frame(10 + c.frames);
    voice(0);
    EXPECT_EQ(read16(0x89) >> 4, c.expected_volume);
    EXPECT_EQ((read8(0x8D) & 1) != 0, c.finished);
}

INSTANTIATE_TEST_SUITE_P(Ramps, Ramp,
                         testing::Values(RampCase{0x3F, 0x00, 0, 0x00, 0xFF, 64, 64 * 63, false},  // 63 a frame
                                         RampCase{0x3F, 0x00, 0, 0x00, 0xFF, 65, 0xFF0, true},     // all the way in 65
                                         RampCase{0x3F, 0x40, 0xFF0, 0x00, 0xFF, 64, 0xFF0 - 64 * 63, false},
                                         RampCase{0x3F, 0x40, 0xFF0, 0x00, 0xFF, 65, 0, true},
                                         RampCase{0x7F, 0x00, 0, 0x00, 0xFF, 8 * 10, 10 * 63, false},  // every 8 frames
                                         RampCase{0x81, 0x00, 0x100, 0x10, 0x20, 64 * 5, 0x105, false},  // every 64
                                         RampCase{0x3F, 0x00, 0xE0, 0x0E, 0xF8, 60, 0xF80, true}));

TEST_F(Voices, PlayOnceVoiceStopsAtItsEndAndFallsSilent)
{
    constexpr int length = 100;
    for (std::uint32_t a = 0; a < length + 8; ++a) poke(sample_at + a, 0x40);
    play(0, sample_at, sample_at, sample_at + length, 1024, 0x00, 0xFFF0, 0);  // one byte a frame
    take();
    at_frame(1000);
    const std::vector<std::int16_t> out = take();
    int sounding = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) sounding += out[i] != 0;
    EXPECT_EQ(sounding, length);
    for (std::size_t i = 2 * length; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << "frame " << i / 2;
    voice(0);
    EXPECT_EQ(read8(0x80) & 1, 1);
    EXPECT_EQ(read_position(), sample_at + length);
}

TEST_F(Voices, InterpolatesBetweenAdjacentBytes)
{
    poke(sample_at, 0x00);
    poke(sample_at + 1, 0x40);
    poke(sample_at + 2, 0x00);
    play(0, sample_at, sample_at, sample_at + 2, 512, 0x00, 0xFFF0, 0);  // half a byte a frame
    take();
    at_frame(100);
    const std::vector<std::int16_t> out = take();
    // Frames at positions 0, 0.5, 1, 1.5: levels 0, half, full, half.
    ASSERT_GE(out.size(), 8u);
    const int full = out[4];
    ASSERT_GT(full, 8000);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[2], full / 2, 1);
    EXPECT_NEAR(out[6], full / 2, 1);
}

TEST_F(Voices, LoopContinuesAtLoopStartWithTheOvershoot)
{
    // Four bytes of a ramp 1, 2, 3, 4 looping over the last three at 1.5 bytes a frame.
    for (std::uint32_t a = 0; a < 4; ++a) poke(sample_at + a, static_cast<std::uint8_t>(0x10 * (a + 1)));
    play(0, sample_at, sample_at + 1, sample_at + 4, 1536, 0x08, 0xFFF0, 0);
    take();
    // Positions 0, 1.5, 3, then 4.5 -> 1 + 0.5 = 1.5, 3, 1.5 + ...
    at_frame(6);
    voice(0);
    const std::uint32_t high = read16(0x8A), low = read16(0x8B);
    const std::uint32_t position_half_bytes = (high * 128 + low / 512) * 2 + ((low & 511) ? 1 : 0);
    // After 6 steps of 1.5 from 0: 9 bytes travelled; with a loop of 3 from 1 that is 3.
    EXPECT_EQ(position_half_bytes, (sample_at + 3) * 2);
}

struct GateCase {
    std::uint8_t mix;
    std::uint8_t reset;
    bool audible;
};

class OutputGate : public Voices, public testing::WithParamInterface<GateCase> {};

TEST_P(OutputGate, NeedsRunAndDacAndLineOut)
{
    steady_loop(0x40, 0xFFF0, 7);
    out(0x000, GetParam().mix);
    reg8(0x4C, GetParam().reset);
    take();
    at_frame(500);
    int loudest = 0;
    for (const std::int16_t s : take()) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_EQ(loudest > 1000, GetParam().audible);
}

INSTANTIATE_TEST_SUITE_P(Gates, OutputGate,
                         testing::Values(GateCase{0x09, 3, true}, GateCase{0x0B, 3, false}, GateCase{0x09, 1, false},
                                         GateCase{0x09, 7, true}));

}  // namespace

namespace {

struct DirectionCase {
    std::uint8_t control;
    std::uint32_t start;  // offsets from sample_at; the loop runs from 10 to 30
    int frames;           // one byte a frame
    std::uint32_t position;
    bool backward_after;
    bool stopped_after;
};

class Directions : public Voices, public testing::WithParamInterface<DirectionCase> {};

TEST_P(Directions, BackwardAndBidirectionalVoicesTurnAtTheirBounds)
{
    const DirectionCase c = GetParam();
    play(0, sample_at + c.start, sample_at + 10, sample_at + 30, 1024, c.control, 0xFFF0, 7);
    at_frame(c.frames);
    voice(0);
    EXPECT_EQ(read_position(), sample_at + c.position);
    const std::uint8_t control = read8(0x80);
    EXPECT_EQ((control & 0x40) != 0, c.backward_after);
    EXPECT_EQ((control & 0x01) != 0, c.stopped_after);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, Directions,
    testing::Values(DirectionCase{0x48, 20, 5, 15, true, false},   // backward loop
                    DirectionCase{0x48, 20, 10, 30, true, false},  // at the loop start: on from the end
                    DirectionCase{0x48, 20, 12, 28, true, false},
                    DirectionCase{0x18, 25, 5, 30, true, false},  // bidirectional: turns at the end
                    DirectionCase{0x18, 25, 7, 28, true, false},
                    DirectionCase{0x58, 12, 4, 12, false, false},  // and at the loop start
                    DirectionCase{0x40, 15, 5, 10, true, true}));  // backward once: stops at the start

TEST_F(Voices, SixteenBitSamplesSitAtDoubledAddressesInTheirBank)
{
    // Sample 100h of the bank at 40000h is stored at byte 40000h + 200h, little-endian.
    constexpr std::uint32_t bank = 0x40000, index = 0x100;
    for (std::uint32_t i = 0; i < 40; ++i) {
        poke(bank + (index + i) * 2, 0x00);
        poke(bank + (index + i) * 2 + 1, 0x40);
    }
    play(0, bank + index, bank + index, bank + index + 32, 1024, 0x0C, 0xFFF0, 0);
    const int sixteen = level_at(10).first;
    steady_loop(0x40, 0xFFF0, 0);  // the same level as 8-bit data
    const int eight = level_at(20).first;
    EXPECT_GT(eight, 8000);
    EXPECT_EQ(sixteen, eight);
}

}  // namespace

namespace {

struct WrapCase {
    bool ramping;  // a running ramp takes the voice off the plain path
};

class WrapRound : public Voices, public testing::WithParamInterface<WrapCase> {
protected:
    // A voice standing still halfway between byte `a` and the next, its loop just past it.
    void stand_between(std::uint32_t a)
    {
        play(0, a, a, a, 1, 0x03, 0xFFF0, 0);
        reg16(0x0B, static_cast<std::uint16_t>((a & 0x7F) << 9 | 256));  // position a + 1/2
        reg16(0x05, static_cast<std::uint16_t>((a & 0x7F) << 9 | 511));  // end a + 511/512
        if (GetParam().ramping) {
            reg8(0x06, 0x00);  // steps of 0 every frame: the volume stays
            reg8(0x07, 0x00);
            reg8(0x08, 0xFF);
            reg8(0x0D, 0x00);
        }
        reg8(0x00, 0x08);
    }
};

TEST_P(WrapRound, TheByteAfterTheLastOfTheMegabyteIsTheFirst)
{
    poke(0x2000, 0x00);
    poke(0x2001, 0x40);
    stand_between(0x2000);
    const int expected = level_at(10).first;
    poke(0x2001, 0x10);
    const int expected_after = level_at(20).first;
    ASSERT_NE(expected, expected_after);

    poke(0xFFFFF, 0x00);
    poke(0x00000, 0x40);
    stand_between(0xFFFFF);
    EXPECT_EQ(level_at(30).first, expected);
    poke(0x00000, 0x10);  // byte 0 written again after the voice started
    EXPECT_EQ(level_at(40).first, expected_after);
}

INSTANTIATE_TEST_SUITE_P(Paths, WrapRound, testing::Values(WrapCase{false}, WrapCase{true}));

}  // namespace
