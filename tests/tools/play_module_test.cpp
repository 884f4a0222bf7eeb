// tools/play_module on a small module whose rows jump about: the rows its log gives, where
// the song's pass ends, and the time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "music/channels.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/module_builder.h"
#include "tools/module_play.h"
#include "tools/player_machine.h"

// Names the outcome in a failure message.
void PrintTo(SongEnd end, std::ostream* out) { *out << (end == SongEnd::repeated ? "repeated" : "time_limit"); }

namespace {

constexpr std::uint16_t note = 428;
constexpr std::uint8_t jump = 0xB, pattern_break = 0xD;

// Orders 0, 1, 2 play patterns 0, 1, 2. Row 1 of order 0 jumps to order 0 with a break to
// row 63 (B00 with D63, a row not played yet); row 2 of order 1 breaks to row 10 of order 2;
// row 12 of order 2 jumps back to order 0 at row 5, from where the song reaches row 63 of
// order 0 again: the first row read twice. Notes start on row 0 of order 0 and on the
// breaking row of order 1.
ModuleBuilder jumping_song()
{
    ModuleBuilder m = with_samples();
    m.song({0, 1, 2}, 3);
    m.cell(0, 0, 0, note, 1);
    m.cell(0, 1, 0, 0, 0, jump, 0x00).cell(0, 1, 1, 0, 0, pattern_break, 0x63);
    m.cell(1, 2, 0, note, 1).cell(1, 2, 2, 0, 0, pattern_break, 0x10);
    m.cell(2, 12, 3, 0, 0, jump, 0x00).cell(2, 12, 2, 0, 0, pattern_break, 0x05);
    return m;
}

using Row = std::tuple<int, int, int>;  // position, row, notes

std::vector<Row> jumping_song_rows()
{
    std::vector<Row> rows = {{1, 0, 1}, {1, 1, 0},  {1, 63, 0}, {2, 0, 0}, {2, 1, 0},
                             {2, 2, 1}, {3, 10, 0}, {3, 11, 0}, {3, 12, 0}};
    for (int row = 5; row <= 62; ++row) rows.emplace_back(1, row, 0);
    return rows;
}

class PlayModule : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(write_module_file(folder + "/vompa.mod", jumping_song().bytes()));
        // The player's state as a fresh process has it, for tests that share one.
        sequencer.channels = {};
        song_position.store(0);
        sequencer.break_row = 0;
    }
    SongEnd play(double max_seconds)
    {
        played.clear();
        if (!boot_with_module(folder.c_str())) return SongEnd::time_limit;
        return play_loaded_module(
            max_seconds, [this](const PlayedRow& r) { played.push_back(r); }, [](std::span<const std::int16_t>) {});
    }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (const PlayedRow& r : played) out.emplace_back(r.position, r.row, r.notes);
        return out;
    }

    // The player goes into its folder: the test's own, and the one before it is current again after.
    const TemporaryFolder scratch;
    const std::string& folder = scratch.path();
    std::vector<PlayedRow> played;
};

TEST_F(PlayModule, LogsTheRowsReadAndEndsWhenAnOrderAndRowComeBack)
{
    EXPECT_EQ(play(600), SongEnd::repeated);
    EXPECT_EQ(rows(), jumping_song_rows());
}

TEST_F(PlayModule, TheTimeLimitStopsTheSongFirst)
{
    // A row lasts six ticks of 62 card timer steps of 320 us, 119 ms: four rows reach the
    // card in the first half second.
    EXPECT_EQ(play(0.5), SongEnd::time_limit);
    const std::vector<Row> all = jumping_song_rows();
    EXPECT_EQ(rows(), std::vector<Row>(all.begin(), all.begin() + 4));
    ASSERT_FALSE(played.empty());
    EXPECT_LT(played.back().seconds, 0.5);
}

TEST_F(PlayModule, TheProgramSaysWhenTheTimeLimitStoppedIt)
{
    struct Case {
        const char* limit;
        const char* message;
        std::size_t rows;
    };
    for (const Case& c :
         {Case{"", "", jumping_song_rows().size()},
          Case{" 0.5",
               "play_module: stopped at the time limit of 0.5 s before the song came back to a row it had played\n",
               4}}) {
        SCOPED_TRACE(std::string("limit") + c.limit);
        std::string output;
        const int status = run_command(std::string(PLAY_MODULE_BINARY) + " " + folder + " " + folder + "/out.wav " +
                                           folder + "/rows.txt" + c.limit + " 2>&1",
                                       output);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, c.message);
        std::istringstream log(read_file(folder + "/rows.txt"));
        std::vector<Row> logged;
        double seconds = 0;
        int position = 0, row = 0, notes = 0, speed = 0, tempo = 0;
        while (log >> seconds >> position >> row >> notes >> speed >> tempo) logged.emplace_back(position, row, notes);
        const std::vector<Row> all = jumping_song_rows();
        EXPECT_EQ(logged, std::vector<Row>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.rows)));
    }
}

}  // namespace
