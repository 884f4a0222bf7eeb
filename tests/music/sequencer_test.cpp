// The sequencer, tick by tick: rows, song position, and each effect on the channel records.
// The first interrupt reads row 0; interrupts 2..6 run the row's tick effects 1..5.
#include "music/card_ports.h"
#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/tables.h"
#include "tests/music/player_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

class SequencerTest : public PlayerTest {
protected:
    void play(const ModuleBuilder& m)
    {
        load(m);
        start();
    }
    // Row r's first tick, counted from the first interrupt, at the start speed of 6.
    void to_row(int r) { ticks(6 * r + 1 - done_); }
    void ticks(int n)
    {
        PlayerTest::ticks(n);
        done_ += n;
    }
    std::uint16_t freq(std::uint16_t period) const { return frequency_table[period]; }
    int done_ = 0;
};

TEST_F(SequencerTest, TheFirstInterruptReadsRow0OfOrder0)
{
    ModuleBuilder m = with_samples();
    m.song({2, 0}, 2).cell(2, 0, 1, 428, 1).cell(0, 0, 1, 214, 1);
    play(m);
    EXPECT_EQ(song_position.raw(), 0);
    ticks(1);
    EXPECT_EQ(song_position.raw(), 1);
    EXPECT_EQ(song_row.raw(), 1);
    EXPECT_EQ(channel(1).period, 428);
    EXPECT_EQ(channel(1).frequency, freq(428));
    EXPECT_EQ(channel(1).trigger, trigger_note);
    EXPECT_EQ(channel(1).volume, 40);
    EXPECT_EQ(channel(0).trigger, trigger_none);
}

TEST_F(SequencerTest, PatternsFollowTheOrderListAndTheSongRestarts)
{
    ModuleBuilder m = with_samples();
    m.song({0, 1, 2}, 3, 1);
    play(m);
    ticks(64 * 6);
    EXPECT_EQ(song_position.raw(), 1);
    EXPECT_EQ(song_row.raw(), 64) << "between the last row and the next pattern";
    ticks(1);
    EXPECT_EQ(song_position.raw(), 2);
    EXPECT_EQ(song_row.raw(), 1);
    ticks(2 * 64 * 6);
    EXPECT_EQ(song_position.raw(), 2) << "after the last entry the song goes on at the restart position";
}

struct JumpCase {
    std::uint8_t song_length, restart, effect, param;
    std::uint16_t position, row;  // song_position and song_row after the next row
};

class Jumps : public SequencerTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(Jumps, TheNextPatternStartsWhereTheCommandSays)
{
    const JumpCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.song({0, 1, 2, 3}, c.song_length, c.restart).cell(0, 5, 2, 0, 0, c.effect, c.param);
    play(m);
    to_row(6);
    EXPECT_EQ(song_position.raw(), c.position);
    EXPECT_EQ(song_row.raw(), c.row);
}

INSTANTIATE_TEST_SUITE_P(Commands, Jumps,
                         testing::Values(JumpCase{4, 0, 0xB, 0x02, 3, 1},    // B02
                                         JumpCase{3, 1, 0xB, 0x05, 2, 1},    // beyond the song: restart
                                         JumpCase{3, 1, 0xB, 0x03, 2, 1},    // at the song length
                                         JumpCase{3, 120, 0xB, 0x05, 1, 1},  // restart 120 or more: 0
                                         JumpCase{4, 0, 0xD, 0x00, 2, 1},
                                         JumpCase{4, 0, 0xD, 0x32, 2, 33},  // decimal digits
                                         JumpCase{4, 0, 0xD, 0x0A, 2, 11}, JumpCase{4, 0, 0xD, 0x63, 2, 64},
                                         JumpCase{4, 0, 0xD, 0x64, 2, 64},  // 64h or more: row 63
                                         JumpCase{4, 0, 0xD, 0xFF, 2, 64},
                                         JumpCase{4, 0, 0xD, 0x5F, 2, 64}));  // row 65 of 64

TEST_F(SequencerTest, JumpAndBreakCombineAndTheHighestChannelWins)
{
    ModuleBuilder m = with_samples();
    m.song({0, 1, 2, 3}, 4).cell(0, 0, 0, 0, 0, 0xB, 1).cell(0, 0, 1, 0, 0, 0xD, 0x10).cell(0, 0, 3, 0, 0, 0xB, 3);
    m.cell(3, 10, 0, 320, 1);
    play(m);
    to_row(1);
    EXPECT_EQ(song_position.raw(), 4);
    EXPECT_EQ(song_row.raw(), 11);
    EXPECT_EQ(channel(0).period, 320);
}

TEST_F(SequencerTest, SpeedCommands)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 0, 0, 0xF, 0x00).cell(0, 1, 0, 0, 0, 0xF, 0x03).cell(0, 2, 0, 0, 0, 0xF, 0x01);
    m.cell(0, 2, 1, 428, 1, 0xA, 0x04);
    play(m);
    ticks(1);
    EXPECT_EQ(sequencer.ticks_per_row, 6) << "F00 changes nothing";
    ticks(6);
    EXPECT_EQ(song_row.raw(), 2);
    EXPECT_EQ(sequencer.ticks_per_row, 3);
    ticks(3);
    EXPECT_EQ(song_row.raw(), 3) << "F03 makes its own row 3 ticks long";
    EXPECT_EQ(channel(1).volume, 40);
    ticks(1);
    EXPECT_EQ(song_row.raw(), 4) << "F01: a row every tick";
    EXPECT_EQ(channel(1).volume, 40) << "no tick effect ran";
}

TEST_F(SequencerTest, TempoCommandSetsTheCardTimer)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 0, 0, 0xF, 0x7D).cell(0, 1, 0, 0, 0, 0xF, 0xFF);
    play(m);
    for (const auto& [row, count] : {std::pair{0, 0xC2}, std::pair{1, 0xE2}}) {  // 50 and 102 per second
        BusRecorder bus;
        to_row(row);
        const auto w = bus.writes();
        bool found = false;
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
            found |= w[i] == std::pair<std::uint16_t, std::uint16_t>{base + 0x103, 0x47} && w[i + 1].second == count;
        EXPECT_TRUE(found) << "row " << row;
    }
}

struct VolumeCase {
    std::uint8_t sample, effect, param;
    int tick_effects;
    std::uint16_t volume;
};

class Volumes : public SequencerTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(Volumes, VolumeEffectsStayWithin0To63)
{
    const VolumeCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 2, 428, c.sample, c.effect, c.param);
    play(m);
    ticks(1 + c.tick_effects);
    EXPECT_EQ(channel(2).volume, c.volume);
}

INSTANTIATE_TEST_SUITE_P(Effects, Volumes,
                         testing::Values(VolumeCase{2, 0, 0, 0, 63},  // stored 64 plays as 63
                                         VolumeCase{1, 0xC, 0x40, 0, 63}, VolumeCase{1, 0xC, 0xFF, 0, 63},
                                         VolumeCase{1, 0xC, 0x20, 0, 32}, VolumeCase{1, 0xC, 0x00, 0, 0},
                                         VolumeCase{1, 0xA, 0x30, 5, 55}, VolumeCase{1, 0xA, 0x05, 5, 15},
                                         VolumeCase{1, 0xA, 0x34, 5, 55},  // x alone counts
                                         VolumeCase{1, 0xA, 0xF0, 5, 63}, VolumeCase{4, 0xA, 0x0F, 1, 0},
                                         VolumeCase{1, 0x5, 0x34, 5, 35},  // both nibbles
                                         VolumeCase{1, 0x6, 0x52, 5, 55}, VolumeCase{1, 0x5, 0xF0, 2, 63},
                                         VolumeCase{4, 0x6, 0x0F, 1, 0}, VolumeCase{1, 0xE, 0xA5, 0, 45},
                                         VolumeCase{1, 0xE, 0xB5, 0, 35}, VolumeCase{4, 0xE, 0xBF, 0, 0},
                                         VolumeCase{2, 0xE, 0xA5, 0, 63}));

struct NoteCase {
    std::uint8_t sample, effect, param;
    std::uint16_t trigger, period, target, volume;
};

class SecondNote : public SequencerTest, public testing::WithParamInterface<NoteCase> {};

// Row 0: note 428 with sample 1 at volume 16 (C10). Row 1: the case's cell with period 214.
TEST_P(SecondNote, TheRowsSecondCell)
{
    const NoteCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xC, 0x10).cell(0, 1, 0, 214, c.sample, c.effect, c.param);
    play(m);
    to_row(1);
    EXPECT_EQ(channel(0).trigger, c.trigger);
    EXPECT_EQ(channel(0).period, c.period);
    EXPECT_EQ(channel(0).target_period, c.target);
    EXPECT_EQ(channel(0).volume, c.volume);
}

INSTANTIATE_TEST_SUITE_P(Cells, SecondNote,
                         testing::Values(NoteCase{0, 0, 0, trigger_note, 214, 214, 16},  // keeps the volume
                                         NoteCase{1, 0, 0, trigger_note, 214, 214, 40},
                                         NoteCase{0, 3, 0x10, trigger_none, 428, 214, 16},  // no restart
                                         NoteCase{1, 5, 0x01, trigger_sample_change, 428, 214, 40},
                                         NoteCase{0, 0xE, 0xD2, trigger_none, 428, 214, 16},
                                         NoteCase{1, 0xE, 0xD2, trigger_none, 428, 214, 40},
                                         NoteCase{0x20, 0, 0, trigger_note, 214, 214, 16}));  // 32: no sample

TEST_F(SequencerTest, ASampleNumberWithoutANoteResetsTheVolumeAndAsksForASampleChange)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xC, 0x10).cell(0, 1, 0, 0, 1).cell(0, 2, 0, 0, 2);
    play(m);
    to_row(1);
    EXPECT_EQ(channel(0).trigger, trigger_sample_change);
    EXPECT_EQ(channel(0).volume, 40);
    EXPECT_EQ(channel(0).period, 428);
    EXPECT_EQ(channel(0).sample, 1);
    EXPECT_EQ(channel(0).previous_sample, 1);
    to_row(2);
    EXPECT_EQ(channel(0).sample, 2);
    EXPECT_EQ(channel(0).previous_sample, 1);
    EXPECT_EQ(channel(0).voice_mode, voice_loop);
    EXPECT_EQ(channel(0).end_offset, 600);
    EXPECT_EQ(channel(0).loop_start, 200);
}

TEST_F(SequencerTest, PeriodsAreRetunedToTheSampleAndThoseAbove856CountAsTheLowestNote)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 4).cell(0, 0, 1, 1000, 1).cell(0, 0, 2, 1000, 4).cell(0, 0, 3, 100, 1);
    play(m);
    ticks(1);
    EXPECT_EQ(channel(0).period, 453) << "note 12 of finetune -8";
    EXPECT_EQ(channel(1).period, 856);
    EXPECT_EQ(channel(2).period, 907);
    EXPECT_EQ(channel(3).period, 113);
}

struct DelayCase {
    std::uint8_t param;
    bool note;
    int start_tick;  // tick effect at which the note starts; 0: never
};

class NoteDelay : public SequencerTest, public testing::WithParamInterface<DelayCase> {};

// Row 0: note 428 with sample 1. Row 1: EDx, with note 214 or without a note.
TEST_P(NoteDelay, StartsTheNoteAtTickX)
{
    const DelayCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, c.note ? 214 : 0, 0, 0xE, c.param);
    play(m);
    to_row(1);
    const std::uint16_t target = c.note ? 214 : 428;
    for (int t = 1; t <= 5; ++t) {
        ticks(1);
        const bool starts = t == c.start_tick;
        EXPECT_EQ(channel(0).trigger, starts ? trigger_note : trigger_none) << "tick " << t;
        EXPECT_EQ(channel(0).period, c.start_tick != 0 && t >= c.start_tick ? target : 428) << "tick " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, NoteDelay,
                         testing::Values(DelayCase{0xD3, true, 3}, DelayCase{0xD5, true, 5}, DelayCase{0xD6, true, 0},
                                         DelayCase{0xDF, true, 0}, DelayCase{0xD0, true, 0}, DelayCase{0xD2, false, 2},
                                         DelayCase{0xD0, false, 0}));

struct RepeatCase {
    std::uint8_t param;
    std::vector<int> retrigger_ticks;
};

class Retrigger : public SequencerTest, public testing::WithParamInterface<RepeatCase> {};

TEST_P(Retrigger, RestartsEveryXTicks)
{
    const RepeatCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xE, c.param);
    play(m);
    ticks(1);
    std::vector<int> seen;
    for (int t = 1; t <= 5; ++t) {
        ticks(1);
        if (channel(0).trigger == trigger_note) seen.push_back(t);
    }
    EXPECT_EQ(seen, c.retrigger_ticks);
}

INSTANTIATE_TEST_SUITE_P(Retriggers, Retrigger,
                         testing::Values(RepeatCase{0x92, {2, 4}}, RepeatCase{0x91, {1, 2, 3, 4, 5}},
                                         RepeatCase{0x95, {5}}, RepeatCase{0x96, {}}, RepeatCase{0x90, {}}));

class NoteCut : public SequencerTest, public testing::WithParamInterface<std::pair<std::uint8_t, int>> {};

TEST_P(NoteCut, StopsThePitchAtTickXAndKeepsTheVolume)
{
    const auto [param, cut_tick] = GetParam();
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0xE, param);
    play(m);
    ticks(1);
    for (int t = 1; t <= 5; ++t) {
        ticks(1);
        const bool cut = cut_tick != 0 && t >= cut_tick;
        EXPECT_EQ(channel(0).period, cut ? 0 : 428) << t;
        EXPECT_EQ(channel(0).frequency, cut ? 0 : freq(428)) << t;
        EXPECT_EQ(channel(0).volume, 40) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, NoteCut,
                         testing::Values(std::pair<std::uint8_t, int>{0xC2, 2}, std::pair<std::uint8_t, int>{0xC0, 0},
                                         std::pair<std::uint8_t, int>{0xC6, 0}));

struct OffsetCase {
    std::uint8_t sample, param;
    std::uint16_t offset;
};

class SampleOffset : public SequencerTest, public testing::WithParamInterface<OffsetCase> {};

TEST_P(SampleOffset, AsksForAnOffsetInsideTheSample)
{
    const OffsetCase c = GetParam();
    ModuleBuilder m = with_samples();
    m.sample(5, {.words = 256, .volume = 20});  // 512 bytes: an offset of 200h lands on its end
    m.cell(0, 0, 0, 428, c.sample).cell(0, 1, 0, 0, 0, 9, c.param);
    play(m);
    to_row(1);
    EXPECT_EQ(channel(0).start_offset, c.offset);
    EXPECT_EQ(channel(0).trigger, trigger_none);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SampleOffset,
                         testing::Values(OffsetCase{1, 0x04, 1024}, OffsetCase{1, 0x10, 1999}, OffsetCase{2, 0x02, 512},
                                         OffsetCase{2, 0x03, 599}, OffsetCase{3, 0x01, 0},
                                         OffsetCase{5, 0x02, 511}));  // exactly at the end

// Vibrato 44x at period 428: the phase moves 16 a tick and the table entry at phase / 4
// scales the depth; the first half of the wave subtracts.
TEST_F(SequencerTest, TheVibratoFrequencyLingersUntilSomethingDerivesItAgain)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 4, 0x44).cell(0, 2, 0, 0, 0, 0xC, 0x20);
    m.cell(0, 3, 0, 0, 0, 4, 0).cell(0, 4, 0, 0, 0, 7, 0).cell(0, 5, 0, 0, 0, 4, 0).cell(0, 6, 0, 0, 0, 8, 0);
    play(m);
    ticks(1);
    const std::array<std::uint8_t, 5> wave = {98, 180, 236, 255, 236};  // entries 4, 8, 12, 16, 20
    for (int t = 1; t <= 5; ++t) {
        ticks(1);
        EXPECT_EQ(channel(0).frequency, freq(static_cast<std::uint16_t>(428 - wave[t - 1] * 4 / 128))) << t;
        EXPECT_EQ(channel(0).period, 428);
    }
    to_row(1);
    EXPECT_EQ(channel(0).frequency, freq(428 - 7)) << "a row without effect keeps it";
    to_row(2);
    EXPECT_EQ(channel(0).frequency, freq(428)) << "an effect of 7 or more derives it again";
    // Rows 3 and 5 run the vibrato on (400, remembered 44), ending at phases 160 and 240
    // (entries 8 and 28: +5 and +3); rows 4 and 6, with 700 (tremolo) and 800, each derive
    // the frequency again, and the next interrupt puts it on the card.
    for (const auto& [row, lingering] : {std::pair{4, 428 + 5}, std::pair{6, 428 + 3}}) {
        to_row(row - 1);
        ticks(5);
        EXPECT_EQ(channel(0).frequency, freq(static_cast<std::uint16_t>(lingering))) << "row " << row - 1;
        ticks(1);
        EXPECT_EQ(channel(0).frequency, freq(428)) << "row " << row;
        ticks(1);
        card_select_voice(0);
        EXPECT_EQ(card_read_register16(0x81), freq(428)) << "card after row " << row;
    }
}

TEST_F(SequencerTest, VibratoPastTheHalfWaveAddsAndBelowZeroHoldsAtTheHighestPeriod)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 4, 0xF8).cell(0, 0, 1, 428, 1, 0xE, 0xC1).cell(0, 1, 1, 0, 0, 4, 0x48);
    play(m);
    ticks(2);
    // Speed 15: phase 60, entry 15 (254), delta 15.
    EXPECT_EQ(channel(0).frequency, freq(428 - 15));
    ticks(2);
    // Phase 180: entry 45 mod 32 = 13 (244), delta 15, added.
    EXPECT_EQ(channel(0).frequency, freq(428 + 15));
    to_row(1);
    ticks(1);
    EXPECT_EQ(channel(1).frequency, freq(856)) << "0 - 6 is held at the top of the range";
}

TEST_F(SequencerTest, ArpeggioCyclesPlusXPlusYAndBase)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1, 0, 0x37).cell(0, 0, 1, 160, 1, 0, 0xFF).cell(0, 0, 2, 907, 4, 0, 0x37);
    m.cell(0, 1, 0, 0, 0, 0, 0x37).cell(0, 1, 1, 0, 0, 0, 0xFF).cell(0, 1, 2, 0, 0, 0, 0x37);
    play(m);
    const std::array<std::array<std::uint16_t, 3>, 3> expected = {{{360, 285, 428}, {113, 113, 160}, {762, 604, 907}}};
    for (int row = 0; row < 2; ++row) {
        to_row(row);  // each row starts the cycle again
        for (int t = 1; t <= 5; ++t) {
            ticks(1);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(channel(ch).frequency, freq(expected[ch][(t - 1) % 3])) << "channel " << ch << " tick " << t;
        }
    }
}

struct SlideCase {
    std::uint8_t effect, param;
    std::uint16_t first_period;
    std::vector<std::uint16_t> periods;  // after tick effects 1, 2, ...
};

class Slides : public SequencerTest, public testing::WithParamInterface<SlideCase> {};

// Row 0: note 428; row 1: 340 sets the portamento speed; row 2: the case's effect, with
// note 214 for the tone portamento.
TEST_P(Slides, PeriodSlidesStayInTheFinetunesRange)
{
    const SlideCase c = GetParam();
    ModuleBuilder m = with_samples();
    const bool toward = c.effect == 3 || c.effect == 5;
    m.cell(0, 0, 0, 428, 1).cell(0, 1, 0, 0, 0, 3, 0x40).cell(0, 2, 0, toward ? 214 : 0, 0, c.effect, c.param);
    play(m);
    to_row(2);
    EXPECT_EQ(channel(0).period, c.first_period);
    for (std::size_t t = 0; t < c.periods.size(); ++t) {
        ticks(1);
        EXPECT_EQ(channel(0).period, c.periods[t]) << t + 1;
        EXPECT_EQ(channel(0).frequency, freq(c.periods[t])) << t + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Portamento, Slides,
                         testing::Values(SlideCase{1, 0x80, 428, {300, 172, 113, 113}},
                                         SlideCase{2, 0xC0, 428, {620, 812, 856}},
                                         SlideCase{3, 0x40, 428, {364, 300, 236, 214, 214}},
                                         SlideCase{3, 0x00, 428, {364, 300}},  // remembers 40h
                                         SlideCase{5, 0x00, 428, {364, 300, 236, 214}}));

TEST_F(SequencerTest, FineSlidesChangeThePeriodButNotYetTheFrequency)
{
    ModuleBuilder m = with_samples();
    m.cell(0, 0, 0, 428, 1)
        .cell(0, 1, 0, 0, 0, 0xE, 0x13)
        .cell(0, 2, 0, 0, 0, 0xE, 0x25)
        .cell(0, 3, 0, 0, 0, 0xC, 0x20);
    m.cell(0, 0, 1, 120, 1).cell(0, 1, 1, 0, 0, 0xE, 0x1F);
    play(m);
    to_row(1);
    EXPECT_EQ(channel(0).period, 425);
    EXPECT_EQ(channel(0).frequency, freq(428));
    EXPECT_EQ(channel(1).period, 113) << "not below the finetune's highest note";
    to_row(2);
    EXPECT_EQ(channel(0).period, 430);
    to_row(3);
    EXPECT_EQ(channel(0).frequency, freq(430));
}

}  // namespace
