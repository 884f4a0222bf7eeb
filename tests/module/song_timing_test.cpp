// The song is timed to the show: the two places where the show waits for the music must
// fall where the frame counts of the parts put them. The song is walked here with the
// player's timing rules (rows of `ticks_per_row` ticks, Fxx, Bxx, Dxx, the card timer's
// 320 us steps) and compared with the show's length in frames.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "screens/screens.h"
#include "tests/module/module_file.h"

namespace {

constexpr double frames_per_second = 70.086;

// The parts' own lengths in frames.
constexpr int dissolve_frames = 410;
constexpr int prism_frames = 750 + 128;
constexpr int landscape_frames = 560;
constexpr int figure_frames = 1150 + 256;  // from its cue to the end of its fade
constexpr int picture_frames = 1682;
// Start-up and part preparations take a few frames the arithmetic does not see.
constexpr double startup_slack_seconds = 6 / frames_per_second;

double page_seconds(const std::uint8_t* text, int delay)
{
    const auto length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(text)));
    return (1 + (length + 1) * delay) / frames_per_second;
}

struct SongCues {
    double figure = 0;     // song_position 8 reached, then song_row 35
    double end_scene = 0;  // song_position 22
};

// Seconds from the music's start to each cue.
std::optional<SongCues> walk_song(const ModuleFileView& m)
{
    int ticks_per_row = 6, ticks_left = 1, song_row = 64, next_position = 0, song_position = 0, break_row = 0;
    int pattern = 0, row = 0;
    std::int64_t tick_us = 62 * 320, now_us = 0;
    bool reached_8 = false;
    std::optional<double> figure, end_scene;
    for (int interrupt = 0; interrupt < 200000 && !(figure && end_scene); ++interrupt) {
        now_us += tick_us;
        if (--ticks_left != 0) continue;
        ticks_left = ticks_per_row;
        if (song_row >= 64) {
            if (next_position >= m.song_length()) next_position = m.restart_position() < 120 ? m.restart_position() : 0;
            song_position = next_position + 1;
            pattern = m.order(next_position);
            row = break_row;
            song_row = break_row;
            break_row = 0;
            ++next_position;
        }
        for (int ch = 0; ch < 4; ++ch) {
            const std::uint8_t* c = m.cell(pattern, row, ch);
            const int effect = c[2] & 0x0F, param = c[3];
            if (effect == 0xF && param >= 1 && param < 32) ticks_per_row = ticks_left = param;
            if (effect == 0xF && param >= 32) tick_us = 3125 / (2 * param / 5) * 320;
            if (effect == 0xB) {
                song_row = 63;
                next_position = param;
            }
            if (effect == 0xD) {
                song_row = 63;
                const int v = param < 0x64 ? param : 0x63;
                break_row = 10 * (v >> 4) + (v & 0x0F);
            }
        }
        ++song_row;
        ++row;
        reached_8 = reached_8 || song_position >= 8;
        if (reached_8 && !figure && song_row >= 35) figure = now_us / 1e6;
        if (!end_scene && song_position >= 22) end_scene = now_us / 1e6;
    }
    if (!figure || !end_scene) return std::nullopt;
    return SongCues{*figure, *end_scene};
}

TEST(SongTiming, FigureSceneCueComesJustAfterTheSecondPageIsTyped)
{
    const std::optional<SongCues> cues = walk_song(read_module_file(committed_module_path()));
    ASSERT_TRUE(cues);
    const double page_2_typed = (dissolve_frames + prism_frames + landscape_frames) / frames_per_second +
                                page_seconds(title_card_text, 4) + page_seconds(text_page_1, 4) +
                                page_seconds(text_page_2, 3);
    // The music runs a little ahead of the show; the cue must land 0.2 to 1.5 s after the
    // page in show time wherever in that slack the show begins.
    const double gap = cues->figure - page_2_typed;
    EXPECT_GE(gap, 0.2 + startup_slack_seconds);
    EXPECT_LE(gap, 1.5);
}

TEST(SongTiming, EndSceneCueComesWithinTwoSecondsOfTheCreditsPage)
{
    const std::optional<SongCues> cues = walk_song(read_module_file(committed_module_path()));
    ASSERT_TRUE(cues);
    const double credits_typed = cues->figure + (figure_frames + picture_frames) / frames_per_second +
                                 page_seconds(text_page_3, 3) + page_seconds(credits_page, 3);
    const double gap = cues->end_scene - credits_typed;
    EXPECT_GE(gap, startup_slack_seconds);
    EXPECT_LE(gap, 2.0 - startup_slack_seconds);
}

}  // namespace
