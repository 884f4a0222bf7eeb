// The card's register file, sample memory, frame clock, timers, interrupt latch and reset.
#include "tests/pc/gf1_fixture.h"

namespace {

TEST_F(Gf1Test, AnswersOnlyItsOwnPorts)
{
    for (const std::uint16_t offset : {0x000, 0x006, 0x00B, 0x00F, 0x102, 0x107})
        EXPECT_TRUE(card().handles(base + offset));
    for (const std::uint16_t offset : {0x010, 0x0FF, 0x108}) EXPECT_FALSE(card().handles(base + offset));
    EXPECT_FALSE(card().handles(0x220));
}

TEST_F(Gf1Test, EightBitRegisterWrittenWithAWordTakesItsHighByte)
{
    voice(3);
    reg16(0x07, 0xAB12);
    reg16(0x0C, 0x0900);
    EXPECT_EQ(read8(0x87), 0xAB);
    EXPECT_EQ(read8(0x8C), 0x09);
    voice(2);
    EXPECT_EQ(read8(0x87), 0x00) << "registers belong to the selected voice";
}

TEST_F(Gf1Test, SixteenBitRegisterTakesLowThenHighByte)
{
    voice(5);
    out(0x103, 0x01);
    out(0x104, 0x34);
    out(0x105, 0x12);
    EXPECT_EQ(read16(0x81), 0x1234);
    out(0x103, 0x81);
    EXPECT_EQ(in(0x104), 0x34);
    EXPECT_EQ(in(0x105), 0x12);
}

struct AddressCase {
    std::uint32_t address;
};

class Addresses : public Gf1Test, public testing::WithParamInterface<AddressCase> {};

TEST_P(Addresses, PositionRegistersHoldTwentyBitAddressesAndAdvance)
{
    power_up();
    const std::uint32_t a = GetParam().address;
    play(1, a, a, 0xFFFFF, 1024, 0x00, 0x0E00, 7);  // one byte a frame
    voice(1);
    EXPECT_EQ(read16(0x8A), a >> 7);
    EXPECT_EQ(read16(0x8B), (a & 0x7F) << 9);
    at_frame(40);
    voice(1);
    EXPECT_EQ(read_position(), a + 40);
}

INSTANTIATE_TEST_SUITE_P(Addresses, Addresses,
                         testing::Values(AddressCase{0}, AddressCase{0x7F}, AddressCase{0x12345},
                                         AddressCase{0xFFF00}));

TEST_F(Gf1Test, SampleMemoryIsOneMegabyteAndKeepsPokes)
{
    poke(0x00000, 0x11);
    poke(0x0FFFF, 0x22);
    poke(0x10000, 0x33);
    poke(0xFFFFF, 0x44);
    EXPECT_EQ(peek(0x00000), 0x11);
    EXPECT_EQ(peek(0x0FFFF), 0x22);
    EXPECT_EQ(peek(0x10000), 0x33);
    EXPECT_EQ(peek(0xFFFFF), 0x44);
    // 44h keeps only address bits 19..16.
    reg16(0x43, 0x0000);
    reg8(0x44, 0xF1);
    EXPECT_EQ(in(0x107), 0x33);
}

struct RateCase {
    std::uint8_t active_voices;
    int voices;
};

class FrameClock : public Gf1Test, public testing::WithParamInterface<RateCase> {};

TEST_P(FrameClock, RendersSixHundredSeventeenThousandFourHundredOverVoicesFramesASecond)
{
    reg8(0x0E, GetParam().active_voices);
    EXPECT_EQ(card().rate_numerator(), 617400u);
    EXPECT_EQ(card().rate_denominator(), static_cast<std::uint32_t>(GetParam().voices));
    now = origin + pc::master_hz;
    take();
    // Ten seconds in uneven steps, as port accesses would come.
    std::size_t samples = 0;
    const pc::Time end = now + 10 * pc::master_hz;
    while (now < end) {
        now = std::min(end, now + pc::port_access_cost * 37 + 12345);
        samples += take().size();
    }
    const double expected = 10.0 * 617400.0 / GetParam().voices;
    EXPECT_NEAR(static_cast<double>(samples / 2), expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Voices, FrameClock,
                         testing::Values(RateCase{0xCD, 14}, RateCase{0x0D, 14}, RateCase{0x1F, 32}, RateCase{0x13, 20},
                                         RateCase{0x05, 14}));

// Frame 0 falls at installation with 14 voices' length; from frame 1 on, frames of the
// voices set then. Frame k is due at the first tick at or after its exact moment, whether
// the card comes to it frame by frame or in jumps over many frames.
struct MomentCase {
    std::uint8_t active_voices;
    std::int64_t voices;
    std::int64_t first_frame;
    std::int64_t frames;
    std::int64_t stride;  // frames from one render on its tick to the next
};

class FrameMoments : public Gf1Test, public testing::WithParamInterface<MomentCase> {
protected:
    // ceil((14 + (k - 1) x voices) x master_hz / 617,400) ticks after installation.
    pc::Time moment(std::int64_t k) const
    {
        if (k == 0) return origin;
        const __int128 units = (14 + static_cast<__int128>(k - 1) * GetParam().voices) * pc::master_hz;
        return origin + static_cast<pc::Time>((units + 617'399) / 617'400);
    }
};

TEST_P(FrameMoments, EachFrameFallsOnTheFirstTickAtOrAfterItsMoment)
{
    const MomentCase& c = GetParam();
    reg8(0x0E, c.active_voices);  // at installation: renders frame 0 first
    std::size_t rendered = take().size() / 2;
    for (std::int64_t k = c.first_frame; k < c.first_frame + c.frames; k += c.stride) {
        now = moment(k) - 1;
        rendered += take().size() / 2;
        ASSERT_EQ(rendered, static_cast<std::size_t>(k)) << "frame " << k << " came a tick early";
        now = moment(k);
        rendered += take().size() / 2;
        ASSERT_EQ(rendered, static_cast<std::size_t>(k + 1)) << "frame " << k << " missing on its tick";
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, FrameMoments,
                         testing::Values(MomentCase{0xCD, 14, 1, 3000, 1}, MomentCase{0x13, 20, 1, 3000, 1},
                                         MomentCase{0x1F, 32, 1, 3000, 1}, MomentCase{0x10, 17, 1, 30'000, 7},
                                         // Frame 44,100 k falls exactly on the k-th second.
                                         MomentCase{0xCD, 14, 1, 441'000, 4410},
                                         // Far along, after one jump of a million frames and more.
                                         MomentCase{0x13, 20, 1'234'567, 500, 1},
                                         MomentCase{0x1F, 32, 2'000'003, 5000, 3}));

TEST_F(Gf1Test, FrameClockKeepsExactTimeForAnHour)
{
    std::size_t frames = 0;
    for (int second = 1; second <= 3600; ++second) {
        now = origin + second * pc::master_hz + (second % 7) * 1000;  // never on a boundary twice
        frames += take().size() / 2;
    }
    now = origin + 3600 * pc::master_hz;
    frames += take().size() / 2;
    // Frame 0 at installation, then 44,100 a second: the last one falls exactly on the hour.
    EXPECT_EQ(frames, 3600u * 44100u + 1u);
}

// ---- timers and the interrupt latch ---------------------------------------------------------

class Timers : public Gf1Test {
protected:
    // Timer 2 with count c, its interrupt enabled, the IRQ latch set to `latch`.
    void start_timer2(std::uint8_t count, std::uint8_t latch)
    {
        power_up();
        out(0x000, 0x4B);
        out(0x00B, latch);
        out(0x000, 0x09);
        reg8(0x47, count);
        reg8(0x45, 0x08);
        out(0x008, 4);
        out(0x009, 2);
    }
    static constexpr pc::Time tick2 = pc::master_hz / 3125;  // 320 us
};

struct LatchCase {
    std::uint8_t latch;
    int line;  // as the processor sees it; -1: none
};

class Latch : public Timers, public testing::WithParamInterface<LatchCase> {};

TEST_P(Latch, TimerOverflowRaisesTheLatchedLine)
{
    pc::Machine& m = pc::machine();
    m.pic = pc::InterruptControllers{};  // nothing masked, nothing waiting
    start_timer2(0xC2, GetParam().latch);
    const pc::Time overflow = now + 62 * tick2;
    if (GetParam().line < 0) {
        EXPECT_EQ(card().next_event(), pc::never);
    } else {
        EXPECT_EQ(card().next_event(), overflow);
    }
    card().on_event(overflow);
    now = overflow;
    EXPECT_EQ(in(0x006) & 0x08, 0x08) << "the status shows the overflow either way";
    EXPECT_EQ(m.pic.pending(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Codes, Latch,
                         testing::Values(LatchCase{0x41, 9}, LatchCase{0x42, 5}, LatchCase{0x43, 3}, LatchCase{0x44, 7},
                                         LatchCase{0x45, 11}, LatchCase{0x46, 12}, LatchCase{0x47, 15},
                                         LatchCase{0x40, -1}, LatchCase{0x00, -1}));

TEST_F(Timers, PendingOverflowRaisesNoNewEdgeUntilAcknowledgedAndTheTimerKeepsItsPace)
{
    start_timer2(0xC2, 0x42);
    const pc::Time first = now + 62 * tick2;
    card().on_event(first);
    EXPECT_EQ(card().next_event(), pc::never);
    // Acknowledged late, after the second overflow has passed.
    now = first + 62 * tick2 + 1000;
    reg8(0x45, 0);
    EXPECT_EQ(in(0x006) & 0x08, 0);
    reg8(0x45, 8);
    EXPECT_EQ(card().next_event(), first + 2 * 62 * tick2);
}

TEST_F(Timers, NewCountTakesEffectAtTheNextReload)
{
    start_timer2(0xCC, 0x42);
    const pc::Time first = now + 52 * tick2;
    reg8(0x47, 0xC2);
    EXPECT_EQ(card().next_event(), first);
    card().on_event(first);
    now = first;
    reg8(0x45, 0);
    reg8(0x45, 8);
    EXPECT_EQ(card().next_event(), first + 62 * tick2);
}

TEST_F(Timers, TimerPortFlagsAndStop)
{
    start_timer2(0xFF, 0x42);
    now += 2 * tick2;
    EXPECT_EQ(in(0x008) & 0xE0, 0xA0) << "timer 2 expired";
    out(0x008, 4);
    out(0x009, 0x80);
    EXPECT_EQ(in(0x008) & 0xE0, 0);
    out(0x009, 0);  // both stopped
    reg8(0x45, 0);
    reg8(0x45, 8);
    EXPECT_EQ(card().next_event(), pc::never);
}

TEST_F(Timers, ResetStopsVoicesAndTimersAndKeepsSampleMemory)
{
    start_timer2(0xC2, 0x42);
    for (std::uint32_t a = 0; a < 16; ++a) poke(0x2000 + a, static_cast<std::uint8_t>(a * 7 + 1));
    play(4, 0x2000, 0x2000, 0x2010, 1024, 0x08, 0xFFF0, 3);
    at_frame(5);
    reg8(0x4C, 0);
    voice(4);
    EXPECT_EQ(read8(0x80) & 0x03, 0x01);
    EXPECT_EQ(read8(0x8D) & 0x03, 0x01);
    EXPECT_EQ(read16(0x89), 0);
    EXPECT_EQ(read8(0x8C), 7);
    EXPECT_EQ(card().next_event(), pc::never);
    for (std::uint32_t a = 0; a < 16; ++a) EXPECT_EQ(peek(0x2000 + a), a * 7 + 1);
    reg8(0x4C, 3);
    at_frame(100);
    const std::vector<std::int16_t> out = take();
    for (std::size_t i = 20; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
}

}  // namespace
