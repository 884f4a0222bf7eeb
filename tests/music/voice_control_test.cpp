// Voice control through the bus: the exact card writes that the channel records ask for.
// Each test lets the sequencer read a row through real interrupts, then records what the
// next interrupt's voice routines write.
#include <tuple>

#include "music/card_ports.h"
#include "music/sequencer.h"
#include "music/tables.h"
#include "music/voices.h"
#include "pc/machine.h"
#include "tests/music/player_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

// Card volume words of the channel volumes used here, at master volume 50.
constexpr std::uint16_t silent = 0x0E00;
constexpr std::uint16_t word_of_40 = 0xEE00;  // level 31
constexpr std::uint16_t word_of_16 = 0xD800;  // level 13
constexpr std::uint16_t word_of_63 = 0xF880;  // level 49
constexpr std::uint16_t word_of_30 = 0xE600;  // level 23

using Writes = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

class VoicesTest : public PlayerTest {
protected:
    void play(const ModuleBuilder& m, int interrupts)
    {
        load(m);
        start();
        ticks(interrupts);
    }
    // The writes of the voice routines of the next interrupt.
    Writes next_voice_writes()
    {
        BusRecorder bus;
        ramp_down_restarted_voices();
        update_voices();
        return voice_port_writes(bus.writes(), base);
    }
    // Voices 1..3 idle at silence with frequency 0.
    static void idle_voices(CardWrites& w, int from)
    {
        for (int v = from; v < 4; ++v) w.voice(static_cast<std::uint8_t>(v)).volume(silent, silent).reg16(0x01, 0);
    }
    std::uint32_t position_of_voice(std::uint8_t v)
    {
        card_select_voice(v);
        return card_read_register16(0x8A) * 128u + card_read_register16(0x8B) / 512u;
    }
};

struct StartCase {
    std::uint8_t sample;
    std::uint32_t address, end, loop_start;
    std::uint8_t mode;
    std::uint16_t volume_word;
};

class FirstNote : public VoicesTest, public testing::WithParamInterface<StartCase> {};

TEST_P(FirstNote, StopsPositionsAndStartsTheVoiceAfterAllFourAreSet)
{
    const StartCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, c.sample);
    play(m, 1);
    CardWrites w(base);
    w.voice(0).ramp(silent, silent);
    for (std::uint8_t v = 1; v < 4; ++v) w.voice(v);
    w.voice(0).reg8(0x00, 3).address(0x0A, c.address).address(0x04, c.end).address(0x02, c.loop_start).reg8(0x00, 3);
    w.volume(silent, c.volume_word).reg16(0x01, frequency_table[428]);
    idle_voices(w, 1);
    w.voice(0).reg8(0x00, c.mode);
    EXPECT_EQ(next_voice_writes(), w.list);
    EXPECT_EQ(channel(0).trigger, trigger_none);
}

INSTANTIATE_TEST_SUITE_P(Samples, FirstNote,
                         testing::Values(StartCase{1, 0, 2000, 0, 0, word_of_40},
                                         StartCase{2, 2000, 2600, 2200, 8, word_of_63},
                                         StartCase{3, 0, 0, 0, 0, word_of_30}));  // empty: all at 0

TEST_F(VoicesTest, ARepeatedNoteOfTheSameSampleLeavesLoopAndEndAlone)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, 214, 1);
    play(m, 7);
    CardWrites w(base);
    w.voice(0).ramp(word_of_40, silent);
    for (std::uint8_t v = 1; v < 4; ++v) w.voice(v);
    w.voice(0).reg8(0x00, 3).address(0x0A, 0).volume(silent, word_of_40).reg16(0x01, frequency_table[214]);
    idle_voices(w, 1);
    w.voice(0).reg8(0x00, 0);
    EXPECT_EQ(next_voice_writes(), w.list);
}

TEST_F(VoicesTest, TheSameSampleWithoutANoteOnlyBringsBackItsVolume)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xC, 0x10).cell(0, 1, 0, 0, 1);
    play(m, 7);
    CardWrites w(base);
    for (std::uint8_t v = 0; v < 4; ++v) w.voice(v);
    w.voice(0).volume(word_of_16, word_of_40).reg16(0x01, frequency_table[428]);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
}

// The writes of a sample change without a note on voice 0, up to its volume step.
CardWrites sample_change(std::uint16_t base, std::uint32_t position, std::uint32_t end, std::uint32_t loop_start,
                         std::uint8_t mode, std::uint16_t old_word)
{
    CardWrites w(base);
    w.voice(0).ramp(old_word, silent);
    for (std::uint8_t v = 1; v < 4; ++v) w.voice(v);
    w.voice(0);
    w.list.emplace_back(base + 0x103, 0x8A);  // the position read-back
    w.list.emplace_back(base + 0x103, 0x8B);
    w.address(0x0A, position).address(0x04, end).address(0x02, loop_start).reg8(0x00, mode);
    return w;
}

TEST_F(VoicesTest, AnotherSampleWithoutANoteGoesOnWhereTheOldOneHadGot)
{
    // Sample 2 plays and is frozen by a note cut (frequency 0); then sample 1 takes over at
    // the offset sample 2 had reached.
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 2, 0xE, 0xC1).cell(0, 1, 0, 0, 1);
    play(m, 2);
    pc::advance_to(pc::machine().now + pc::master_hz / 20);
    ticks(5);
    const std::uint32_t reached = position_of_voice(0) - 2000;
    ASSERT_GT(reached, 0u);
    ASSERT_LT(reached, 2000u);
    CardWrites w = sample_change(base, reached, 2000, 0, 0, word_of_63);
    w.volume(silent, word_of_40).reg16(0x01, 0);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
}

TEST_F(VoicesTest, TheCarriedOffsetStopsShortOfTheNewSamplesEnd)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, 0, 2);
    play(m, 7);
    // Let sample 1 play on for 200 ms: about 1670 bytes at period 428, past sample 2's 600.
    pc::advance_to(pc::machine().now + pc::master_hz / 5);
    ASSERT_GT(position_of_voice(0), 600u);
    CardWrites w = sample_change(base, 2000 + 599, 2600, 2200, 8, word_of_40);
    w.volume(silent, word_of_63).reg16(0x01, frequency_table[428]);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
}

TEST_F(VoicesTest, ASampleOffsetWithoutANoteMovesThePlayingVoice)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, 0, 0, 9, 0x04);
    play(m, 7);
    CardWrites w(base);
    w.voice(0).ramp(word_of_40, silent);
    for (std::uint8_t v = 1; v < 4; ++v) w.voice(v);
    w.voice(0).address(0x0A, 1024).volume(silent, word_of_40).reg16(0x01, frequency_table[428]);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
    EXPECT_EQ(channel(0).start_offset, 0) << "consumed";
}

// A 9xx on the row of a sample change wins over the carried offset.
TEST_F(VoicesTest, AnOffsetOnTheRowOfASampleChangeWins)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, 0, 2, 9, 0x01);
    play(m, 7);
    CardWrites w = sample_change(base, 2000 + 256, 2600, 2200, 8, word_of_40);
    w.volume(silent, word_of_63).reg16(0x01, frequency_table[428]);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
}

TEST_F(VoicesTest, ASampleWithoutANoteOnAFreshChannelStartsAtOffset0)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 0, 2);
    play(m, 1);
    // Wherever the idle voice's position lies, there is no old sample to measure it against.
    card_select_voice(0);
    card_write_register16(0x0A, 300 >> 7);
    card_write_register16(0x0B, (300 & 0x7F) << 9);
    ASSERT_EQ(position_of_voice(0), 300u);
    CardWrites w = sample_change(base, 2000, 2600, 2200, 8, silent);
    w.volume(silent, word_of_63).reg16(0x01, 0);
    idle_voices(w, 1);
    EXPECT_EQ(next_voice_writes(), w.list);
}

TEST_F(VoicesTest, SteadyVolumesAreRewrittenEveryTickAndACutSendsFrequency0)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xC, 0x00).cell(0, 0, 1, 428, 1, 0xE, 0xC1);
    play(m, 2);
    for (int t = 0; t < 2; ++t) {
        CardWrites w(base);
        for (std::uint8_t v = 0; v < 4; ++v) w.voice(v);
        w.voice(0).volume(silent, silent).reg16(0x01, frequency_table[428]);
        w.voice(1).volume(word_of_40, word_of_40).reg16(0x01, 0);
        idle_voices(w, 2);
        EXPECT_EQ(next_voice_writes(), w.list) << t;
        process_tick_effects();
    }
}

}  // namespace
