// The card's output and voices are the same whether it comes to its moments one frame at
// a time (an access at every frame, the render of one frame) or in jumps over many frames
// (the mixer's runs and pairs): each case plays a set of voices both ways.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/pc/gf1_fixture.h"

namespace {

struct VoiceSetup {
    std::uint8_t n;
    std::uint32_t start, loop_start, end;  // byte addresses (of samples for 16-bit voices)
    std::uint16_t end_fraction;
    std::uint16_t frequency;
    std::uint8_t control;
    std::uint16_t volume;  // the volume word
    std::uint8_t pan;
    std::uint8_t ramp_rate = 0, ramp_low = 0, ramp_high = 0;
    std::uint8_t ramp_control = 3;  // stopped
};

// A register write to a voice at a frame's moment, the same in both renders.
struct Change {
    std::int64_t frame;
    std::uint8_t n;
    std::uint8_t reg;
    std::uint16_t value;  // the word of a 16-bit register, else the byte
};

struct PathCase {
    const char* name;
    std::vector<VoiceSetup> voices;
    std::vector<Change> changes = {};
    std::uint8_t active_voices = 0xCD;  // 14
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

constexpr std::int64_t frames = 400;

class RenderPaths : public Gf1Test, public testing::WithParamInterface<PathCase> {
protected:
    struct Heard {
        std::vector<std::int16_t> output;
        std::vector<std::uint16_t> registers;  // each voice's control, position, volume, ramp control
    };

    // All that can be read back of the card at an access, and what it keeps of its voices.
    struct Seen {
        std::vector<std::uint16_t> ports;  // every voice's registers, the global ones, the IRQ and timer ports
        std::array<pc::gf1_detail::Voice, 32> voices;
        std::uint32_t maybe_sounding;
        pc::Time next_event;
        std::size_t lines_raised;
        bool operator==(const Seen&) const = default;
    };

    static inline std::vector<int> lines_raised;
    static void count_raise(int line) { lines_raised.push_back(line); }

    // output_wanted: whether the card makes its samples; with_timers: both timers run with
    // their interrupts on, each flag seen cleared at the next access.
    void set_up_card(bool output_wanted = true, bool with_timers = false)
    {
        boot_test_machine();
        pc::fit_gf1(base);
        card().output_wanted = output_wanted;
        card().raise_line = count_raise;
        lines_raised.clear();
        origin = now = pc::machine().now;
        power_up();
        if (with_timers) {
            out(0x000, 0x49);  // the IRQ latch: line 2
            out(0x00B, 1);
            out(0x000, 0x09);
            reg8(0x46, 0xF3);  // 13 x 80 us: an overflow every 46 frames or so
            reg8(0x47, 0xFD);  // 3 x 320 us
            reg8(0x45, 0x0C);
            out(0x008, 4);
            out(0x009, 0x03);
        }
        // Noise in the places the cases play from, the top of memory and the 16-bit bank.
        std::uint32_t seed = 99;
        for (const std::uint32_t from : {0x1000u, 0xFFF00u, 0x40000u})
            for (std::uint32_t a = from; a < from + 0x100; ++a) {
                seed = seed * 1103515245u + 12345u;
                poke(a, static_cast<std::uint8_t>(seed >> 16));
            }
        reg8(0x0E, GetParam().active_voices);
        for (const VoiceSetup& v : GetParam().voices) {
            play(v.n, v.start, v.loop_start, v.end, v.frequency, 0x03, v.volume, v.pan);
            reg16(0x05, static_cast<std::uint16_t>((v.end & 0x7F) << 9 | v.end_fraction));
            reg8(0x06, v.ramp_rate);
            reg8(0x07, v.ramp_low);
            reg8(0x08, v.ramp_high);
            reg8(0x0D, v.ramp_control);
            reg8(0x00, v.control);
        }
    }

    void apply(const Change& c)
    {
        voice(c.n);
        const bool word =
            c.reg == 0x01 || c.reg == 0x09 || (c.reg >= 0x02 && c.reg <= 0x05) || c.reg == 0x0A || c.reg == 0x0B;
        if (word) reg16(c.reg, c.value);
        else reg8(c.reg, static_cast<std::uint8_t>(c.value));
    }

    Seen see()
    {
        Seen seen{{}, card().voices, card().maybe_sounding, card().next_event(), lines_raised.size()};
        for (std::uint8_t n = 0; n < 32; ++n) {
            voice(n);
            for (std::uint8_t reg = 0x80; reg <= 0x8D; ++reg) seen.ports.push_back(read16(reg));
        }
        for (const std::uint8_t reg : {0x8E, 0x8F, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4C})
            seen.ports.push_back(read16(reg));
        const std::uint8_t status = in(0x006), timers = in(0x008);
        seen.ports.insert(seen.ports.end(), {status, timers});
        // The interrupt handler's part: flags seen are cleared, the timers go on.
        if (status & 0x0C) {
            reg8(0x45, 0x00);
            reg8(0x45, 0x0C);
        }
        if (timers) {
            out(0x008, 4);
            out(0x009, 0x80);
        }
        return seen;
    }

    // Plays the case up to `frames`, with an access at every `stride`-th frame moment; with
    // `watched`, what see() finds at each of them.
    Heard play_case(std::int64_t stride, bool output_wanted = true, std::vector<Seen>* watched = nullptr)
    {
        set_up_card(output_wanted, watched != nullptr);
        Heard heard;
        std::vector<Change> changes = GetParam().changes;
        std::size_t next_change = 0;
        for (std::int64_t k = 1; k <= frames; ++k) {
            const bool change_due = next_change < changes.size() && changes[next_change].frame == k;
            if (k % stride != 0 && !change_due && k != frames) continue;
            at_frame(k);
            out(0x102, 0);  // renders up to frame k
            if (watched) watched->push_back(see());
            for (; next_change < changes.size() && changes[next_change].frame == k; ++next_change)
                apply(changes[next_change]);
        }
        heard.output = take();
        for (std::uint8_t n = 0; n < 32; ++n) {
            voice(n);
            for (const std::uint8_t reg : {0x80, 0x8A, 0x8B, 0x89, 0x8D}) heard.registers.push_back(read16(reg));
        }
        return heard;
    }
};

TEST_P(RenderPaths, FrameByFrameMatchesRunsOverManyFrames)
{
    const Heard one_by_one = play_case(1);
    const Heard in_jumps = play_case(frames);
    ASSERT_EQ(one_by_one.output.size(), in_jumps.output.size());
    for (std::size_t i = 0; i < one_by_one.output.size(); ++i)
        ASSERT_EQ(one_by_one.output[i], in_jumps.output[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
    EXPECT_EQ(one_by_one.registers, in_jumps.registers);
    const Heard in_steps = play_case(7);
    EXPECT_EQ(in_steps.output, in_jumps.output);
    EXPECT_EQ(in_steps.registers, in_jumps.registers);
    // The case must sound, or it shows nothing.
    int loudest = 0;
    for (const std::int16_t s : in_jumps.output) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 100);
}

// Without its output wanted the card makes no sample, and nothing the ports read back
// differs at any access: a frame at a time, in runs of seven, and in one jump.
TEST_P(RenderPaths, WithoutOutputEverythingReadBackIsTheSame)
{
    for (const std::int64_t stride : {std::int64_t{1}, std::int64_t{7}, frames}) {
        std::vector<Seen> with_output, without;
        const Heard heard = play_case(stride, true, &with_output);
        const Heard unheard = play_case(stride, false, &without);
        EXPECT_FALSE(heard.output.empty());
        EXPECT_TRUE(unheard.output.empty()) << "stride " << stride;
        ASSERT_EQ(with_output.size(), without.size());
        for (std::size_t i = 0; i < with_output.size(); ++i)
            ASSERT_TRUE(with_output[i] == without[i]) << "stride " << stride << ", access " << i;
        EXPECT_EQ(heard.registers, unheard.registers);
        if (stride == 1) { EXPECT_GT(with_output.back().lines_raised, 10u) << "the timers' interrupts come"; }
    }
}

std::string case_name(const testing::TestParamInfo<PathCase>& info) { return info.param.name; }

constexpr std::uint16_t loud = 0xFFF0, soft = 0xC000;

INSTANTIATE_TEST_SUITE_P(
    Voices, RenderPaths,
    testing::Values(
        // Four loops (two pairs), five (a pair and one left over) and one.
        PathCase{"FourLoops",
                 {{0, 0x1000, 0x1010, 0x1050, 0, 194, 0x08, loud, 3},
                  {1, 0x1020, 0x1030, 0x1090, 0, 305, 0x08, loud, 12},
                  {2, 0x1040, 0x1040, 0x10C0, 0, 431, 0x08, soft, 5},
                  {3, 0x1060, 0x1070, 0x10F0, 0, 862, 0x08, loud, 10}}},
        PathCase{"FiveLoopsClipping",
                 {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 0},
                  {1, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 0},
                  {2, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 0},
                  {3, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 15},
                  {4, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 7}}},
        // Played once: stops at its end within the frames.
        PathCase{"PlayOnce", {{0, 0x1000, 0x1000, 0x1040, 0x100, 700, 0x00, loud, 7}}},
        // Backward and bidirectional loops, and a backward voice played once.
        PathCase{"BackwardLoop", {{0, 0x1080, 0x1010, 0x1090, 0, 900, 0x48, loud, 4}}},
        PathCase{"Bidirectional", {{0, 0x1020, 0x1010, 0x1060, 0x80, 1500, 0x18, loud, 9}}},
        PathCase{"BackwardOnce", {{0, 0x10F0, 0x1000, 0x10F0, 0, 1100, 0x40, loud, 7}}},
        PathCase{"SixteenBit", {{0, 0x40000 + 0x10, 0x40000 + 0x20, 0x40000 + 0x70, 0, 800, 0x0C, loud, 2}}},
        // At the top of memory: the byte after the last is the first.
        PathCase{"TopOfMemory", {{0, 0xFFF80, 0xFFF80, 0xFFFFF, 0x1FF, 600, 0x08, loud, 7}}},
        // A step of zero (frequency 1) stands still on an interpolated sample.
        PathCase{"StandingStill", {{0, 0x1000, 0x1000, 0x1040, 0, 1, 0x08, loud, 7}}},
        // Ramps: up once, looping both ways, and on a voice that does not play.
        PathCase{"RampUp", {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, 0x8000, 6, 0x05, 0x80, 0xF0, 0x00}}},
        PathCase{"RampLoopsBothWays",
                 {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, 0xA000, 3, 0x3F, 0xA0, 0xF0, 0x18},
                  {1, 0x1010, 0x1010, 0x1050, 0, 333, 0x08, loud, 11}}},
        PathCase{"RampOnAStoppedVoice",
                 {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x03, 0x8000, 7, 0x41, 0x80, 0xF0, 0x00},
                  {1, 0x1000, 0x1000, 0x1080, 0, 512, 0x08, loud, 7}}},
        // Register writes between frames: a voice stopped, retuned, moved and started again.
        PathCase{
            "Changes",
            {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, loud, 3}, {1, 0x1020, 0x1020, 0x10A0, 0, 400, 0x08, loud, 12}},
            {{37, 0, 0x00, 0x03},
             {50, 1, 0x01, 2000},
             {51, 1, 0x09, 0xB000},
             {80, 0, 0x0A, 0x1040 >> 7},
             {80, 0, 0x0B, (0x1040 & 0x7F) << 9},
             {80, 0, 0x00, 0x08},
             {120, 1, 0x0C, 15},
             {200, 1, 0x0D, 0x00}}},
        // A voice beyond the running ones is not heard, and 32 running voices all are.
        PathCase{
            "BeyondTheRunning",
            {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, soft, 7}, {20, 0x1000, 0x1000, 0x1080, 0, 777, 0x08, loud, 7}}},
        PathCase{
            "ThirtyTwoRunning",
            {{0, 0x1000, 0x1000, 0x1080, 0, 1024, 0x08, soft, 7}, {31, 0x1000, 0x1000, 0x1080, 0, 777, 0x08, loud, 7}},
            {},
            0x1F}),
    case_name);

}  // namespace
