// Card detection through the environment, and what the player's card routines put on the
// bus, access by access.
#include <algorithm>

#include "music/music.h"
#include "music/sequencer.h"
#include "platform/platform.h"
#include "tests/music/card_fixture.h"

namespace {

// ---- detection --------------------------------------------------------------------------------

struct DetectCase {
    const char* name;
    const char* value;
    bool found;
    std::uint16_t port;
    std::uint16_t irq;
    bool present;  // a card can sit at the port
};

class Detect : public CardTest, public testing::WithParamInterface<DetectCase> {};

TEST_P(Detect, ReadsPortAndLineFromTheVariable)
{
    const DetectCase c = GetParam();
    boot(c.value, c.name);
    EXPECT_EQ(detect_sound_card(), c.found);
    if (!c.found) report_no_card();
    EXPECT_EQ(card_settings.card_present, c.present ? 1 : 0);
    EXPECT_EQ(card_settings.card_base_port, c.port);
    EXPECT_EQ(card_settings.card_irq, c.irq);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, Detect,
    testing::Values(DetectCase{"ULTRASND", "240,1,1,5,7", true, 0x240, 5, true},
                    DetectCase{"ULTRASND", "260,5,6,2", true, 0x260, 2, true},
                    DetectCase{"ULTRASND", "210,1,1,11", true, 0x210, 11, true},
                    DetectCase{"ULTRASND", "240", true, 0x240, 11, true},  // the rest missing
                    DetectCase{"ULTRASND", "240,1,1", true, 0x240, 11, true},
                    DetectCase{"ULTRASND", "", true, 0x220, 11, true},
                    DetectCase{"ULTRASND", " x250 ;3;3;12", true, 0x250, 12, true},  // anything but digits separates
                    DetectCase{"ULTRASND", "240,1,1,261", true, 0x240, 5, true},     // the line's low 8 bits
                    // Where no card can sit, the show runs as without one: below 210h its
                    // ports would be the timer's and the interrupt controllers'.
                    DetectCase{"ULTRASND", "2A0,1,1,5", true, 0x002, 1, false},  // letters end a number
                    DetectCase{"ULTRASND", "3C0,1,1,5", true, 0x003, 1, false},
                    DetectCase{"ULTRASND", "31,1,1,0", true, 0x031, 0, false},
                    DetectCase{"ULTRASND", "200,1,1,5", true, 0x200, 5, false},
                    DetectCase{"ULTRASND", "245,1,1,5", true, 0x245, 5, false},
                    DetectCase{"ULTRASND", "270,1,1,5", true, 0x270, 5, false},
                    DetectCase{"ultrasnd", "240,1,1,5", false, 0x220, 11, false},
                    DetectCase{"ULTRASND_X", "240,1,1,5", false, 0x220, 11, false}));

TEST_F(CardTest, WithoutTheVariableTheMessageIsPrinted)
{
    boot(nullptr);
    ASSERT_FALSE(detect_sound_card());
    report_no_card();
    EXPECT_EQ(console_text(), "GUS environment variable was not found!\r\n");
    EXPECT_EQ(card_settings.card_present, 0);
}

// ---- exact bus sequences ---------------------------------------------------------------------

// What a routine is expected to put on the bus; reads are compared by port only.
class Expected {
public:
    explicit Expected(std::uint16_t base) : base_(base) {}
    Expected& out(std::uint16_t offset, std::uint8_t v) { return add(base_ + offset, v, true, false); }
    Expected& in(std::uint16_t offset) { return add(base_ + offset, 0, false, false); }
    Expected& voice(int v) { return out(0x102, static_cast<std::uint8_t>(v)); }
    Expected& reg8(std::uint8_t r, std::uint8_t v) { return out(0x103, r).out(0x105, v); }
    Expected& reg16(std::uint8_t r, std::uint16_t v)
    {
        out(0x103, r);
        return add(base_ + 0x104, v, true, true);
    }
    Expected& read8(std::uint8_t r) { return out(0x103, r).in(0x105); }
    Expected& delay()
    {
        return repeat(6, [this] { in(0); });
    }
    Expected& card_delay(int n)
    {
        return repeat(n * 7, [this] { add(0x300, 0, false, false); });
    }
    template <typename F>
    Expected& repeat(int n, F f)
    {
        for (int i = 0; i < n; ++i) f();
        return *this;
    }
    std::vector<pc::BusAccess> accesses;

private:
    Expected& add(int port, std::uint16_t value, bool write, bool word)
    {
        accesses.push_back(pc::BusAccess{0, static_cast<std::uint16_t>(port), value, write, word});
        return *this;
    }
    std::uint16_t base_;
};

// The accesses to the card's ports and the delay port, without times; read values dropped
// except those of the delay port.
std::vector<pc::BusAccess> card_accesses(const std::vector<pc::BusAccess>& bus, std::uint16_t base)
{
    std::vector<pc::BusAccess> out;
    for (pc::BusAccess a : bus) {
        const int offset = a.port - base;
        if (a.port != 0x300 && !(offset >= 0 && offset <= 0x107)) continue;
        a.time = 0;
        if (!a.write) a.value = 0;
        out.push_back(a);
    }
    return out;
}

void expect_same(const std::vector<pc::BusAccess>& got, const std::vector<pc::BusAccess>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const pc::BusAccess& g = got[i];
        const pc::BusAccess& w = want[i];
        ASSERT_TRUE(g == w) << "access " << i << ": got " << (g.write ? "write " : "read ") << std::hex << g.port
                            << " = " << g.value << ", expected " << (w.write ? "write " : "read ") << w.port << " = "
                            << w.value;
    }
}

TEST_F(CardTest, ResetCardWritesItsSequence)
{
    boot_with_card("240,1,1,5");
    Expected e(0x240);
    e.reg8(0x4C, 0).delay().reg8(0x4C, 1).delay();
    e.reg8(0x41, 0).reg8(0x45, 0).reg8(0x49, 0).reg8(0x0E, 0xCD);
    e.in(6).read8(0x41).read8(0x49).read8(0x8F);
    for (int v = 31; v >= 0; --v) e.voice(v).reg8(0x00, 3).reg8(0x0D, 3);
    e.read8(0x41).read8(0x49).read8(0x8F);
    e.reg8(0x4C, 7);
    for (int v = 0; v < 14; ++v) e.voice(v).reg8(0x06, 0x3F).reg16(0x09, 0x0E00);

    BusRecorder bus;
    reset_card();
    expect_same(card_accesses(bus.accesses, 0x240), e.accesses);
}

Expected start_music_sequence(std::uint16_t base, std::uint8_t latch)
{
    Expected e(base);
    e.out(0x000, 0x0B).reg8(0x4C, 0).card_delay(16).reg8(0x4C, 1).card_delay(16);
    e.reg8(0x41, 0).reg8(0x45, 0).reg8(0x49, 0).reg8(0x0E, 0x0D);
    for (int v = 0; v < 14; ++v) e.voice(v).reg8(0x06, 0x3F).reg16(0x09, 0x0E00);
    e.out(0x00F, 5).out(0x000, 0x08).out(0x00B, 0).out(0x00F, 0).out(0x000, 0x4B).out(0x00B, latch).out(0x000, 0x09);
    e.reg8(0x4C, 3).reg8(0x47, 0xCC).reg8(0x45, 8).out(0x008, 4).out(0x009, 2);
    e.reg8(0x47, 0xC2);  // 50 ticks a second
    return e;
}

TEST_F(CardTest, StartMusicWritesItsSequenceAndSetsTheSequencerGoing)
{
    boot_with_card("260,1,1,7");
    song_row.store(3);
    sequencer.next_position = 9;
    sequencer.ticks_per_row = 2;
    sequencer.ticks_left = 5;
    BusRecorder bus;
    start_music();
    expect_same(card_accesses(bus.accesses, 0x260), start_music_sequence(0x260, 0x44).accesses);
    EXPECT_EQ(song_row.raw(), 64);
    EXPECT_EQ(sequencer.next_position, 0);
    EXPECT_EQ(sequencer.ticks_per_row, 6);
    EXPECT_EQ(sequencer.ticks_left, 1);
}

TEST_F(CardTest, StopMusicWritesItsSequenceAndGivesTheLineBack)
{
    boot_with_card("240,1,1,5");
    const RealModeVector before = hook_real_mode_irq(5, nullptr);
    restore_real_mode_irq(5, before);
    start_music();
    ASSERT_EQ((pc::machine().pic.master.imr >> 5) & 1, 0);
    Expected e(0x240);
    e.reg8(0x4C, 0).out(0x000, 0x0B).out(0x000, 0x03);
    for (int v = 13; v >= 0; --v) e.voice(v).reg8(0x00, 3).reg8(0x0D, 3);

    BusRecorder bus;
    stop_music();
    expect_same(card_accesses(bus.accesses, 0x240), e.accesses);
    EXPECT_EQ((pc::machine().pic.master.imr >> 5) & 1, 1);
    const RealModeVector now_hooked = hook_real_mode_irq(5, nullptr);
    EXPECT_EQ(now_hooked.handler, before.handler);
}

struct TickCase {
    std::uint32_t rate;
    std::uint8_t count;
};

class TickRate : public CardTest, public testing::WithParamInterface<TickCase> {};

TEST_P(TickRate, CountIs256LessTicksOf320Microseconds)
{
    boot_with_card("240,1,1,5");
    BusRecorder bus;
    set_tick_rate(GetParam().rate);
    Expected e(0x240);
    e.reg8(0x47, GetParam().count);
    expect_same(card_accesses(bus.accesses, 0x240), e.accesses);
}

// 3125 / rate ticks of 320 us; a rate whose count does not fit 8 bits gets the slowest.
INSTANTIATE_TEST_SUITE_P(Rates, TickRate,
                         testing::Values(TickCase{50, 256 - 62}, TickCase{100, 256 - 31}, TickCase{13, 256 - 240},
                                         TickCase{12, 256 - 255}));

// ---- the interrupt ---------------------------------------------------------------------------

struct LineCase {
    const char* variable;
    std::uint8_t latch;
    int line;  // the handler's line
    bool end_of_interrupt_to_slave;
};

class InterruptLine : public CardTest, public testing::WithParamInterface<LineCase> {};

TEST_P(InterruptLine, LatchHandlerAndEndOfInterruptFollowTheLine)
{
    const LineCase c = GetParam();
    boot_with_card(c.variable);
    BusRecorder bus;
    start_music();
    expect_same(card_accesses(bus.accesses, 0x240), start_music_sequence(0x240, c.latch).accesses);
    EXPECT_EQ(get_irq_handler(c.line), &music_interrupt);
    const pc::Pic8259& pic = c.line < 8 ? pc::machine().pic.master : pc::machine().pic.slave;
    EXPECT_EQ((pic.imr >> (c.line & 7)) & 1, 0) << "unmasked";

    card_settings.last_selected_register = 0x44;
    bus.accesses.clear();
    run_for(0.05);
    const std::vector<pc::BusAccess>& a = bus.accesses;
    auto ack = std::find_if(a.begin(), a.end(), [](const pc::BusAccess& x) {
        return x.write && x.port == 0x240 + 0x103 && x.value == 0x45;
    });
    ASSERT_NE(ack, a.end()) << "the card interrupt came";
    // The end-of-interrupt writes just before the acknowledgement.
    std::vector<std::uint16_t> eoi;
    for (auto p = ack; p != a.begin() && (p - 1)->write && ((p - 1)->port == 0x20 || (p - 1)->port == 0xA0); --p)
        eoi.insert(eoi.begin(), (p - 1)->port);
    const std::vector<std::uint16_t> want =
        c.end_of_interrupt_to_slave ? std::vector<std::uint16_t>{0x20, 0xA0} : std::vector<std::uint16_t>{0x20};
    EXPECT_EQ(eoi, want);
    // The handler's last register select puts back the one the loader had chosen.
    auto last_select = std::find_if(std::make_reverse_iterator(a.end()), std::make_reverse_iterator(ack),
                                    [](const pc::BusAccess& x) { return x.write && x.port == 0x240 + 0x103; });
    ASSERT_NE(last_select, std::make_reverse_iterator(ack));
    EXPECT_EQ(last_select->value, 0x44);
}

INSTANTIATE_TEST_SUITE_P(Lines, InterruptLine,
                         testing::Values(LineCase{"240,1,1,5,7", 0x42, 5, false}, LineCase{"240,1,1,2", 0x41, 9, true},
                                         LineCase{"240,1,1,11", 0x45, 11, true}, LineCase{"240,1,1,7", 0x44, 7, false},
                                         LineCase{"240,1,1,15", 0x47, 15, true}, LineCase{"240", 0x45, 11, true}));

// A line the card cannot raise is not taken over: the keyboard keeps line 1, and the
// shut-down gives back nothing it did not take.
TEST_F(CardTest, LineWithoutALatchGetsNoInterruptAndIsLeftToItsDevice)
{
    for (const char* variable : {"240,1,1,4", "240,1,1,1", "240,1,1,0"}) {
        SCOPED_TRACE(variable);
        boot_with_card(variable);
        const int line = card_settings.card_irq;
        const auto handler_before = get_irq_handler(line);
        const RealModeVector vector_before = hook_real_mode_irq(line, nullptr);
        restore_real_mode_irq(line, vector_before);
        const std::uint8_t masks_before = pc::machine().pic.master.imr;
        start_music();
        EXPECT_EQ(get_irq_handler(line), handler_before);
        EXPECT_EQ(pc::machine().pic.master.imr, masks_before);
        BusRecorder bus;
        run_for(0.5);
        EXPECT_TRUE(acknowledgements(bus.accesses, 0x240).empty());
        stop_music();
        EXPECT_EQ(get_irq_handler(line), handler_before);
        EXPECT_EQ(hook_real_mode_irq(line, nullptr).handler, vector_before.handler);
        EXPECT_EQ(pc::machine().pic.master.imr, masks_before);
    }
}

TEST_F(CardTest, MusicInterruptTicksEvery19_84MillisecondsForAMinuteWithoutDrift)
{
    boot_with_card("240,1,1,5");
    start_music();
    BusRecorder bus;
    run_for(60.0);
    const std::vector<pc::Time> acks = acknowledgements(bus.accesses, 0x240);
    // The first period runs at the start-up count CCh (16.64 ms), then 62 x 320 us.
    const std::size_t expected = 1 + static_cast<std::size_t>((60.0 - 0.01664) / 0.01984);
    ASSERT_NEAR(static_cast<double>(acks.size()), static_cast<double>(expected), 1.0);
    const pc::Time period = pc::master_hz / 3125 * 62;
    const pc::Time slack = pc::master_hz / 20'000;  // 50 us: the handler's own bus cycles
    for (std::size_t k = 1; k < acks.size(); ++k) {
        const pc::Time ideal = acks[0] + static_cast<pc::Time>(k) * period;
        ASSERT_LT(acks[k] > ideal ? acks[k] - ideal : ideal - acks[k], slack) << "tick " << k;
    }
}

}  // namespace
