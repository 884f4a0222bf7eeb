// The player's tables against the values the card and the period scale call for.
#include <gtest/gtest.h>

#include <tuple>

#include "music/sequencer.h"
#include "music/tables.h"

namespace {

TEST(Tables, FrequencyTableGivesTheCardValueOfEachPeriod)
{
    build_frequency_table();
    for (const auto& [period, value] :
         {std::pair{108, 771}, {113, 737}, {214, 389}, {428, 194}, {856, 97}, {907, 92}, {107, 0}, {0, 0}})
        EXPECT_EQ(frequency_table[period], value) << period;
    for (std::size_t p = 109; p < frequency_table.size(); ++p)
        ASSERT_LE(frequency_table[p], frequency_table[p - 1]) << "a longer period never plays higher: " << p;
}

TEST(Tables, NoteLookupFindsTheNoteOfEachPeriod)
{
    for (const auto& [period, note] : {std::pair<std::uint16_t, int>{0, 35},
                                       {113, 35},
                                       {114, 34},
                                       {120, 34},
                                       {121, 33},
                                       {428, 12},
                                       {429, 11},
                                       {808, 1},
                                       {809, 0},
                                       {856, 0},
                                       {857, 0},
                                       {907, 0},
                                       {4095, 0}})
        EXPECT_EQ(note_for_period(period), note) << period;
}

TEST(Tables, PeriodRowsKeepTheirTwoOddEntriesAndSpanTheirFinetunesRange)
{
    EXPECT_EQ(period_table[8][10], 504);
    EXPECT_EQ(period_table[13][17], 338);
    for (const auto& [finetune, lowest, highest] :
         {std::tuple{0, 113, 856}, {7, 108, 814}, {8, 120, 907}, {15, 114, 862}}) {
        EXPECT_EQ(min_period(static_cast<std::uint16_t>(finetune)), lowest) << finetune;
        EXPECT_EQ(max_period(static_cast<std::uint16_t>(finetune)), highest) << finetune;
    }
    for (const auto& row : period_table)
        for (std::size_t n = 1; n < row.size(); ++n) ASSERT_LE(row[n], row[n - 1]);
}

TEST(Tables, VolumeWordsRiseFromSilence)
{
    EXPECT_EQ(volume_table[0], 0x0E00);
    EXPECT_EQ(volume_table[25], 0xE800);
    EXPECT_EQ(volume_table[49], 0xF880);
    EXPECT_EQ(volume_table[64], 0xFFF0);
    for (std::size_t level = 1; level < volume_table.size(); ++level)
        ASSERT_GT(volume_table[level], volume_table[level - 1]);
}

}  // namespace
