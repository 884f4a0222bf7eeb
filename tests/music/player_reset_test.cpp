// The player's one reset, after a song has played: a second run of the show in the same
// process must find the card undetected, nothing loaded and the song at its start.
#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/tables.h"
#include "tests/music/player_fixture.h"

namespace {

using PlayerReset = PlayerTest;

TEST_F(PlayerReset, EveryRecordGoesBackToItsStartValues)
{
    ModuleBuilder m = with_samples();
    m.song({1, 0}, 2, 1).cell(1, 0, 0, 428, 1).cell(1, 0, 1, 0, 0, 0xF, 3).cell(1, 2, 2, 0, 0, 0xD, 0x05);
    load(m);
    card_settings.card_present = 1;
    start();
    ticks(8);
    ASSERT_EQ(song_position.raw(), 1);
    ASSERT_EQ(sequencer.ticks_per_row, 3);
    ASSERT_NE(sequencer.break_row, 0);
    ASSERT_NE(channel(0).period, 0);
    ASSERT_EQ(card_settings.music_line, 5);
    ASSERT_FALSE(card_settings.end_of_interrupt_to_slave);

    reset_music_state();

    EXPECT_EQ(card_settings.card_present, 0);
    EXPECT_EQ(card_settings.card_base_port, 0x220);
    EXPECT_EQ(card_settings.card_irq, 11);
    EXPECT_EQ(card_settings.last_selected_register, 0x43);
    EXPECT_EQ(card_settings.music_line, 11);
    EXPECT_TRUE(card_settings.end_of_interrupt_to_slave);
    EXPECT_TRUE(song.pattern_data.empty());
    EXPECT_EQ(song.song_length, 0);
    EXPECT_EQ(song.restart_position, 0);
    EXPECT_EQ(song.sample_table[0].length, 0);
    EXPECT_EQ(song.card_memory_top, 0u);
    EXPECT_EQ(song.master_volume, 50);
    EXPECT_EQ(sequencer.ticks_per_row, 6);
    EXPECT_EQ(sequencer.ticks_left, 1);
    EXPECT_EQ(sequencer.next_position, 0);
    EXPECT_EQ(sequencer.break_row, 0);
    EXPECT_EQ(sequencer.row_pointer, 0u);
    EXPECT_EQ(channel(0).period, 0);
    EXPECT_EQ(channel(0).sample, 0);
    EXPECT_EQ(song_position.raw(), 0);
    EXPECT_EQ(song_row.raw(), 0);
    EXPECT_EQ(frequency_table[428], 0);
}

}  // namespace
