// The figure part: its music cue, Esc during the wait, the fade and its end.
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/figure.h"
#include "music/music.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render3d/renderer.h"
#include "tests/effects/part_machine.h"
#include "tests/support/machine_fixture.h"

namespace {

bool dac_holds_palette_b()
{
    return std::equal(textures.palette_b, textures.palette_b + 768, pc::machine().vga.dac.begin());
}

// A stand-in for the music on the frame timer's interrupt: below position 8 the position
// rises every 10 frames and the row starts again at 1; otherwise the row counts up. When
// the part's palette first shows, it notes the song's place and presses Esc.
struct MusicStandIn {
    std::uint32_t ticks = 0;
    bool seen = false;
    std::uint16_t seen_position = 0, seen_row = 0;
};
MusicStandIn music;

void music_tick()
{
    frame_timer_irq();
    if (!music.seen && dac_holds_palette_b()) {
        music.seen = true;
        music.seen_position = song_position.raw();
        music.seen_row = song_row.raw();
        pc::queue_key(pc::machine().now, 0x01);
    }
    ++music.ticks;
    if (song_position.raw() < 8 && music.ticks % 10 == 0) {
        song_position.store(static_cast<std::uint16_t>(song_position.raw() + 1));
        song_row.store(1);
    } else {
        song_row.store(static_cast<std::uint16_t>(song_row.raw() + 1));
    }
}

struct CueCase {
    std::uint16_t position, row;            // where the song is when the wait begins
    std::uint16_t seen_position, seen_row;  // where it is when the part starts
};

TEST(FigureScene, StartsAtPositionEightThenRow35OfWhateverPatternPlays)
{
    const CueCase cases[] = {
        {6, 50, 8, 35},                   // the row of an earlier pattern does not count
        {7, 34, 8, 35},  {8, 35, 8, 35},  // already there: at once
        {9, 20, 9, 35},                   // past position 8: waits only for the row
        {9, 40, 9, 40},                   // past both: at once
        {12, 1, 12, 35},
    };
    for (const CueCase& c : cases) {
        boot_part_machine();
        music = {};
        song_position.store(c.position);
        song_row.store(c.row);
        set_irq_handler(0, music_tick);
        run_figure_part();
        EXPECT_TRUE(music.seen) << c.position << "/" << c.row;
        EXPECT_EQ(music.seen_position, c.seen_position) << c.position << "/" << c.row;
        EXPECT_EQ(music.seen_row, c.seen_row) << c.position << "/" << c.row;
    }
}

TEST(FigureScene, EscDuringTheMusicWaitLeavesPaletteAndScreenAlone)
{
    boot_part_machine();
    std::fill(video_memory, video_memory + 64000, 0x5A);
    const std::array<std::uint8_t, 768> dac_before = pc::machine().vga.dac;
    song_position.store(0);
    press_escape_in(50);
    BusRecorder bus;
    run_figure_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 1);
    EXPECT_EQ(pc::machine().vga.dac, dac_before);
    EXPECT_TRUE(dac_uploads(bus.writes()).empty());
    EXPECT_TRUE(std::all_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p == 0x5A; }));
}

TEST(FigureScene, FadesOutFromFrame1150AndEndsOnABlackScreen)
{
    boot_part_machine();
    song_position.store(9);
    song_row.store(40);
    BusRecorder bus;
    const std::int64_t start_retraces = pc::machine().retraces_seen;
    run_figure_part();
    const std::int64_t frames = pc::machine().retraces_seen - start_retraces;

    EXPECT_EQ(keyboard.escape_pressed.raw(), 0);
    // 1150 frames at full brightness, then one level less per frame from 255 to -1.
    EXPECT_EQ(frame_timer.frame_count.raw(), 1150u + 256u - 1u);
    EXPECT_GE(frames, 1405);
    EXPECT_LE(frames, 1407);
    EXPECT_EQ(figure::figure_state.fade_level, -1);
    EXPECT_TRUE(std::all_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p == 0; }));

    const std::vector<std::vector<std::uint8_t>> uploads = dac_uploads(bus.writes());
    ASSERT_GE(uploads.size(), 2u);
    EXPECT_TRUE(std::equal(textures.palette_b, textures.palette_b + 768, uploads[0].begin(), uploads[0].end()));
    // At full brightness nothing else is written; then, one frame per pass, palette_b
    // scaled by 254/256, 253/256, ... 0/256, each component rounded down.
    ASSERT_EQ(uploads.size(), 1u + 255u);
    for (std::size_t u = 1; u < uploads.size(); ++u) {
        const int level = 255 - static_cast<int>(u);
        ASSERT_EQ(uploads[u].size(), 768u);
        for (std::size_t i = 0; i < 768; ++i)
            ASSERT_EQ(uploads[u][i], textures.palette_b[i] * level / 256) << "level " << level << ", component " << i;
    }
    // The white at the top of palette_b shows as 62 at the first step.
    ASSERT_EQ(textures.palette_b[765], 63);
    EXPECT_EQ(uploads[1][765], 62);
}

struct StepCase {
    std::uint32_t ticks;
    std::uint32_t count;
    std::int32_t level_before, level_after;
};

TEST(FigureScene, FadeFallsOncePerElapsedFrameFromFrame1150)
{
    boot_part_machine();
    const StepCase cases[] = {
        {0, 1300, 255, 255},  // no frame elapsed
        {3, 1149, 255, 255},  // before the fade
        {3, 1150, 255, 252},  // several frames in one pass
        {4, 1400, 2, -2},
    };
    // No object: the frame draws nothing but still runs the steps and the hook.
    textured_variant.object_count = 0;
    motion_hooks.scene_step_hook = figure::figure_step;
    for (const StepCase& c : cases) {
        figure::figure_state.fade_level = c.level_before;
        disable_interrupts();
        frame_timer.frame_ticks.store(c.ticks);
        frame_timer.frame_count.store(c.count);
        render_textured_frame();
        enable_interrupts();
        EXPECT_EQ(figure::figure_state.fade_level, c.level_after) << c.ticks << " ticks at frame " << c.count;
        EXPECT_EQ(frame_timer.frame_ticks.raw(), 0u);
    }
}

// One pixel where screen and frame differ: the screen keeps 180/256 of its colour and takes
// 75/256 of the frame's, matched back into palette_b.
TEST(FigureScene, ABlendedPixelKeepsMostOfTheScreensColour)
{
    boot_part_machine();
    const auto mix = [](std::uint8_t screen, std::uint8_t drawn) {
        std::array<std::uint8_t, 3> rgb{};
        for (std::size_t k = 0; k < 3; ++k)
            rgb[k] = static_cast<std::uint8_t>(
                (180 * textures.palette_b[3 * screen + k] + 75 * textures.palette_b[3 * drawn + k]) / 256);
        return search_nearest_colour(rgb.data(), textures.palette_b, 256);
    };
    constexpr std::uint8_t screen = 200, drawn = 40;
    ASSERT_NE(mix(screen, drawn), mix(drawn, screen)) << "the pair tells screen and frame apart";
    constexpr std::size_t at = 320 * 100 + 163;  // the last pixel of a group of four
    std::vector<std::uint8_t> frame(64000, 0);
    std::fill(video_memory, video_memory + 64000, 0);
    video_memory[at] = screen;
    frame[at] = drawn;
    const std::vector<std::uint8_t> background(64000, 0);
    figure::SettledGroups settled{};
    figure::blend_into_screen(frame.data(), background.data(), settled);
    EXPECT_EQ(video_memory[at], mix(screen, drawn));
}

}  // namespace

// Every pixel of the screen, in every column of a block, goes through the table at
// frame pixel * 256 + screen pixel; a table whose entries all differ tells the two apart.
TEST(FigureScene, EveryPixelIsLookedUpAtFramePixelAndScreenPixel)
{
    boot_part_machine();
    std::vector<std::uint8_t> table(65536), frame(64000), screen(64000);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>((i * 40503u) >> 7);
        screen[i] = static_cast<std::uint8_t>((i * 2246822519u) >> 19);
    }
    std::uint8_t* const saved_table = colour_tables.blend_table;
    colour_tables.blend_table = table.data();
    std::copy(screen.begin(), screen.end(), video_memory);
    std::vector<std::uint8_t> background = frame;
    figure::SettledGroups settled{};
    figure::blend_into_screen(frame.data(), background.data(), settled);
    colour_tables.blend_table = saved_table;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) wrong += video_memory[i] != table[frame[i] * 256u + screen[i]];
    EXPECT_EQ(wrong, 0u);
}

// Frame after frame, groups of pixels showing the background alone settle and are left as
// they are, yet the screen stays what the table makes of every pixel: background pixels
// (even) step the screen to a multiple of 4 and keep it there, drawn ones (odd) replace it,
// in groups that turn from background to drawn and back, of every alignment.
TEST(FigureScene, SettledGroupsBlendAsEveryPixelWould)
{
    boot_part_machine();
    std::vector<std::uint8_t> table(65536);
    for (std::uint32_t f = 0; f < 256; ++f)
        for (std::uint32_t s = 0; s < 256; ++s)
            table[f * 256 + s] = static_cast<std::uint8_t>(f % 2 != 0 ? f : (s & 3) == 0 ? s : s + 1);
    std::vector<std::uint8_t> background(64000), frame(64000), expected(64000);
    std::uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (std::uint8_t& b : background) b = static_cast<std::uint8_t>(next() & 0xFE);
    for (std::uint8_t& e : expected) e = static_cast<std::uint8_t>(next());
    std::uint8_t* const saved_table = colour_tables.blend_table;
    colour_tables.blend_table = table.data();
    std::copy(expected.begin(), expected.end(), video_memory);
    figure::SettledGroups settled{};
    std::size_t wrong = 0, skipped = 0;
    for (int step = 0; step < 12; ++step) {
        frame = background;
        // A few drawn runs of random place and length, more of them early on.
        for (int run = 0; run < (step < 6 ? 400 : 40); ++run) {
            const std::uint32_t at = next() % 64000, length = 1 + next() % 40;
            for (std::uint32_t k = at; k < std::min(at + length, 64000u); ++k)
                frame[k] = static_cast<std::uint8_t>(next() | 1);
        }
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = table[frame[i] * 256u + expected[i]];
        figure::blend_into_screen(frame.data(), background.data(), settled);
        for (std::size_t i = 0; i < expected.size(); ++i) wrong += video_memory[i] != expected[i];
        skipped += static_cast<std::size_t>(std::count(settled.begin(), settled.end(), 1));
    }
    colour_tables.blend_table = saved_table;
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(skipped, 8000u) << "groups settle";
}
