// The committed module holds together as a four-channel file and uses only what our
// player plays; the generator makes the same bytes again.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "tests/data/module_file.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr std::uint32_t smallest_card_memory = 256 * 1024;

std::uint32_t word_at(const ModuleFileView& m, std::size_t at)
{
    return static_cast<std::uint32_t>(m.bytes.at(at) << 8 | m.bytes.at(at + 1));
}

TEST(ModuleFile, LayoutAddsUpAndSamplesFitTheSmallestCard)
{
    const ModuleFileView m = read_module_file(committed_module_path());
    ASSERT_GT(m.bytes.size(), 1084u);
    EXPECT_EQ(std::string(m.bytes.begin() + 1080, m.bytes.begin() + 1084), "M.K.");
    // The show waits for order index 21 to begin, so the song must have at least 22 entries.
    EXPECT_GE(m.song_length(), 22);
    EXPECT_LE(m.song_length(), 128);
    EXPECT_LT(m.restart_position(), m.song_length());

    std::uint64_t sample_bytes = 0;
    for (int s = 1; s <= 31; ++s) {
        const std::size_t record = 20 + 30 * static_cast<std::size_t>(s - 1);
        const std::uint32_t length = 2 * m.sample_words(s);
        const std::uint32_t loop_start = 2 * word_at(m, record + 26), loop_length = 2 * word_at(m, record + 28);
        EXPECT_LE(m.bytes.at(record + 25), 64) << "sample " << s;
        EXPECT_LE(m.bytes.at(record + 24), 15) << "sample " << s;
        if (loop_length > 2) { EXPECT_LE(loop_start + loop_length, length) << "loop of sample " << s; }
        sample_bytes += length;
    }
    EXPECT_LE(sample_bytes, smallest_card_memory);
    EXPECT_EQ(m.bytes.size(), 1084 + 1024u * static_cast<std::size_t>(m.pattern_count()) + sample_bytes);
}

// Periods of finetune 0, the only ones the notation writes.
constexpr std::array<int, 36> note_periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

TEST(ModuleFile, EveryCellIsSomethingThePlayerPlays)
{
    const ModuleFileView m = read_module_file(committed_module_path());
    const std::set<int> periods(note_periods.begin(), note_periods.end());
    const std::set<int> played_extended = {0x1, 0x2, 0x9, 0xA, 0xB, 0xC, 0xD};
    for (int p = 0; p < m.pattern_count(); ++p)
        for (int row = 0; row < 64; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                const std::uint8_t* c = m.cell(p, row, ch);
                const int sample = (c[0] & 0xF0) | (c[2] >> 4);
                const int period = (c[0] & 0x0F) << 8 | c[1];
                const int effect = c[2] & 0x0F, param = c[3];
                SCOPED_TRACE(testing::Message() << "pattern " << p << " row " << row << " channel " << ch);
                if (period) { EXPECT_TRUE(periods.count(period)) << "period " << period; }
                if (sample) { EXPECT_GT(m.sample_words(sample), 1u) << "note on an empty sample " << sample; }
                // 7xy and 8xy do nothing in our player, nor do the other E commands.
                EXPECT_NE(effect, 0x7);
                EXPECT_NE(effect, 0x8);
                if (effect == 0xE) { EXPECT_TRUE(played_extended.count(param >> 4)) << "E" << (param >> 4); }
                if (effect == 0xD) { EXPECT_TRUE((param & 0x0F) <= 9 && param < 0x64) << "break " << param; }
                if (effect == 0xB) { EXPECT_LT(param, m.song_length()); }
                // A tempo must give a timer count that fits the card's 8-bit register.
                if (effect == 0xF && param >= 32) { EXPECT_LE(3125 / (2 * param / 5), 255) << "tempo " << param; }
            }
}

TEST(ModuleFile, GeneratorMakesTheCommittedBytesAgain)
{
    const ScratchFolder scratch_first, scratch_second;
    const std::string &first = scratch_first.path(), &second = scratch_second.path();
    std::string output;
    for (const std::string& dir : {first, second})
        ASSERT_EQ(run_command(std::string(MAKE_ASSETS_BINARY) + " " + dir + " --only vompa.mod", output), 0) << output;
    const std::string made = read_file(first + "/vompa.mod");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, read_file(second + "/vompa.mod"));
    EXPECT_EQ(made, read_file(committed_module_path()));
}

}  // namespace
