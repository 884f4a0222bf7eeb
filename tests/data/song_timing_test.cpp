// The song is timed to the show: the two places where the show waits for the music must
// fall where the frame counts of the parts put them. The module is played here by our own
// sequencer, tick by tick, and its cues compared with the show's length in frames.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "screens/screens.h"
#include "tests/data/module_player.h"

namespace {

constexpr double frames_per_second = 70.086;

// The parts' own lengths in frames.
constexpr int dissolve_frames = 410;
constexpr int prism_frames = 750 + 128;
constexpr int landscape_frames = 560;
constexpr int figure_frames = 1150 + 256;  // from its cue to the end of its fade
constexpr int picture_frames = 1682;
// Start-up and the parts' preparations take a few frames the arithmetic does not see.
constexpr double slack_seconds = 6 / frames_per_second;

double page_seconds(const std::uint8_t* text, int delay)
{
    const auto length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(text)));
    return (1 + (length + 1) * delay) / frames_per_second;
}

struct SongCues {
    double figure = 0;    // song_position 8 reached, then song_row 35
    double end_part = 0;  // song_position 22
};

class SongTiming : public LoadedModuleTest {
protected:
    // Seconds from the music's first interrupt to each cue.
    std::optional<SongCues> cues()
    {
        if (!load()) return std::nullopt;
        bool reached_8 = false;
        std::optional<double> figure, end_part;
        std::int64_t previous_end = 0;
        for (const PlayedTick& t : play(8000)) {
            reached_8 = reached_8 || t.song_position >= 8;
            // The show polls between interrupts, so it sees the change when this tick ends.
            if (reached_8 && !figure && t.song_row >= 35) figure = previous_end / 1e6;
            if (!end_part && t.song_position >= 22) end_part = previous_end / 1e6;
            previous_end = t.end_us;
        }
        if (!figure || !end_part) return std::nullopt;
        return SongCues{*figure, *end_part};
    }
};

TEST_F(SongTiming, FigureSceneCueComesJustAfterTheSecondPageIsTyped)
{
    const std::optional<SongCues> c = cues();
    ASSERT_TRUE(c);
    const double page_2_typed = (dissolve_frames + prism_frames + landscape_frames) / frames_per_second +
                                page_seconds(title_card_text, 4) + page_seconds(text_page_1, 4) +
                                page_seconds(text_page_2, 3);
    // The music runs a little ahead of the show; the cue must land 0.2 to 1.5 s after the
    // page in show time wherever in that slack the show begins.
    const double gap = c->figure - page_2_typed;
    EXPECT_GE(gap, 0.2 + slack_seconds);
    EXPECT_LE(gap, 1.5);
}

TEST_F(SongTiming, EndSceneCueComesWithinTwoSecondsOfTheCreditsPage)
{
    const std::optional<SongCues> c = cues();
    ASSERT_TRUE(c);
    const double credits_typed = c->figure + (figure_frames + picture_frames) / frames_per_second +
                                 page_seconds(text_page_3, 3) + page_seconds(credits_page, 3);
    const double gap = c->end_part - credits_typed;
    EXPECT_GE(gap, slack_seconds);
    EXPECT_LE(gap, 2.0 - slack_seconds);
}

}  // namespace
