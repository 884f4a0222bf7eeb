// The committed module through our loader: the song and patterns as the file gives them,
// and every sample uploaded back to back within the smallest card's 256 KB.
#include <gtest/gtest.h>

#include "music/module.h"
#include "tests/data/module_file.h"
#include "tests/data/module_player.h"

namespace {

using ModuleLoad = LoadedModuleTest;

TEST_F(ModuleLoad, SongAndPatternsAreThoseOfTheFile)
{
    const ModuleFileView file = read_module_file(committed_module_path());
    ASSERT_TRUE(load());
    EXPECT_GE(song.song_length, 22);
    EXPECT_EQ(song.song_length, file.song_length());
    EXPECT_EQ(song.restart_position, file.restart_position());
    EXPECT_EQ(song.pattern_data.size(), 1024u * static_cast<std::size_t>(file.pattern_count()));
}

TEST_F(ModuleLoad, SamplesLieBackToBackWithinTheSmallestCard)
{
    const ModuleFileView file = read_module_file(committed_module_path());
    ASSERT_TRUE(load());
    std::uint32_t expected_address = 0;
    std::size_t file_offset = 1084 + 1024u * static_cast<std::size_t>(file.pattern_count());
    int uploaded = 0;
    for (int s = 1; s <= 31; ++s) {
        const std::uint32_t bytes = 2 * file.sample_words(s);
        const SampleInfo& info = song.sample_table[static_cast<std::size_t>(s - 1)];
        SCOPED_TRACE(testing::Message() << "sample " << s);
        if (bytes <= 4) {
            EXPECT_EQ(info.length, 0);
        } else {
            ++uploaded;
            EXPECT_EQ(info.card_address, expected_address);
            EXPECT_EQ(info.length, bytes);
            EXPECT_LE(info.loop_start + info.loop_length, info.length);
            for (std::uint32_t i : {0u, bytes / 3, bytes - 1})
                EXPECT_EQ(peek_card(info.card_address + i), file.bytes.at(file_offset + i)) << "byte " << i;
            expected_address += bytes;
        }
        file_offset += bytes;
    }
    EXPECT_GT(uploaded, 8);
    EXPECT_EQ(song.card_memory_top, expected_address);
    EXPECT_LE(song.card_memory_top, 256u * 1024u);
    EXPECT_EQ(file_offset, file.bytes.size());
}

}  // namespace
