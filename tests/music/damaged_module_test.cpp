// Modules the layout does not expect: every field at its extremes, and files of random
// bytes. The player must stay inside its tables and buffers and keep its state in range.
#include <random>

#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/tables.h"
#include "tests/music/player_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

using DamagedModule = PlayerTest;

TEST_F(DamagedModule, FinetuneBytesAbove15UseTheirLowBits)
{
    ModuleBuilder m;
    m.sample(1, {.words = 100, .finetune = 0x18}).cell(0, 0, 0, 428, 1);
    load(m);
    EXPECT_EQ(song.sample_table[0].finetune, 0x18) << "stored as it is";
    start();
    tick();
    EXPECT_EQ(channel(0).finetune, 8);
    EXPECT_EQ(channel(0).period, 453) << "note 12 of finetune -8";
}

TEST_F(DamagedModule, ASampleLongerThan32767WordsKeeps65534BytesAndLaterSamplesTheirData)
{
    ModuleBuilder m;
    m.sample(1, {.words = 40000, .loop_start_words = 35000, .loop_length_words = 100}).sample(2, {.words = 10});
    load(m);
    EXPECT_EQ(song.sample_table[0].length, 65534);
    EXPECT_EQ(song.sample_table[0].loop_length, 0) << "the loop started beyond what was kept";
    EXPECT_EQ(song.sample_table[1].card_address, 65534u);
    EXPECT_EQ(peek_card(65533), sample_byte(1, 65533));
    for (std::uint32_t i = 0; i < 20; ++i) ASSERT_EQ(peek_card(65534 + i), sample_byte(2, i)) << i;
}

TEST_F(DamagedModule, ASongLongerThanTheOrderListRestartsAfterIts128Entries)
{
    ModuleBuilder m;
    m.song({}, 200, 5).cell(0, 0, 0, 0, 0, 0xD, 0x00);  // every pattern lasts one row
    load(m);
    start();
    ticks(1 + 6 * 127);
    EXPECT_EQ(song_position.raw(), 128);
    ticks(6);
    EXPECT_EQ(song_position.raw(), 6);
}

struct RandomCase {
    std::uint32_t seed;
    std::size_t size;
};

class RandomModule : public PlayerTest, public testing::WithParamInterface<RandomCase> {};

TEST_P(RandomModule, PlaysWithinItsRanges)
{
    const RandomCase c = GetParam();
    std::mt19937 random(c.seed);
    std::vector<std::uint8_t> file(c.size);
    for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(random());
    // Mostly small pattern numbers so that the file holds some of its patterns.
    for (std::size_t i = 952; i < 1080; ++i) file[i] = static_cast<std::uint8_t>(file[i] % 8);
    file[952 + random() % 128] = 255;
    write_module(file);
    ASSERT_TRUE(load_module());
    ASSERT_EQ(song.pattern_data.size(), 256u * 1024);
    start();
    for (int t = 0; t < 3000; ++t) {
        tick();
        ASSERT_LE(song_row.raw(), 64);
        ASSERT_GE(song_position.raw(), 1);
        ASSERT_LE(song_position.raw(), 128);
        ASSERT_GE(sequencer.ticks_per_row, 1);
        for (int n = 0; n < 4; ++n) {
            const ChannelState& ch = channel(n);
            ASSERT_LE(ch.volume, 63) << "tick " << t;
            ASSERT_LE(ch.period, 907) << "tick " << t;
            ASSERT_LE(ch.sample, 31) << "tick " << t;
            ASSERT_LE(ch.finetune, 15) << "tick " << t;
            ASSERT_TRUE(ch.start_offset == 0 || ch.start_offset < ch.end_offset) << "tick " << t;
            ASSERT_LE(std::uint32_t{ch.end_offset} + ch.sample_address, card_memory_size) << "tick " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomModule,
                         testing::Values(RandomCase{1, 1084}, RandomCase{2, 3000}, RandomCase{3, 20000},
                                         RandomCase{4, 300000}));

}  // namespace
