// The landscape's tables, its dot renderer, the window drift and the whole part.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/landscape.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/effects/effects_support.h"
#include "tests/support/machine_fixture.h"

namespace {

using landscape::cell_bytes;
using landscape::window_size;

TEST(ProjectionTable, DividesByDistanceAndClampsTo199)
{
    struct Case {
        int r, h, row;
    };
    const Case cases[] = {
        {0, 0, 0},       {10, 60, 100},   {0, 109, 198},  // 21800 / 110
        {0, 110, 199},                                    // exactly 200
        {0, 255, 199},   {127, 255, 199},                 // 215
        {127, 124, 104}, {255, 255, 139},
    };
    std::vector<std::uint8_t> table(65536);
    landscape::build_projection_table(table.data());
    for (const Case& c : cases) EXPECT_EQ(table[c.r * 256 + c.h], c.row) << c.r << "," << c.h;
}

TEST(HeightMap, HeightFromBrightnessColourFromTexel)
{
    std::vector<std::uint8_t> palette(768);
    const std::uint8_t colours[][3] = {{0, 0, 0}, {63, 63, 63}, {1, 0, 0}, {1, 1, 1}, {10, 20, 33}};
    const int heights[] = {30, 124, 30, 31, 61};
    for (int i = 0; i < 5; ++i) std::copy(colours[i], colours[i] + 3, palette.begin() + (i + 1) * 3);
    std::vector<std::uint8_t> texture =
        make_texture([](int v, int u) { return static_cast<std::uint8_t>(1 + (v + u) % 5); });
    std::vector<std::uint8_t> map(landscape::map_bytes);
    landscape::build_height_map(map.data(), texture.data(), palette.data());
    for (const int i : {0, 1, 2, 3, 4, 255, 256, 40000, 65535}) {
        const std::uint8_t colour = texture[i];
        EXPECT_EQ(map[i * cell_bytes], heights[colour - 1]) << i;
        EXPECT_EQ(map[i * cell_bytes + 1], colour) << i;
    }
}

TEST(ViewWindow, CopiesTheMapFromItsCorner)
{
    std::vector<std::uint8_t> map(landscape::map_bytes);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 131 + i / 512);
    std::vector<std::uint8_t> window(landscape::window_bytes);
    for (const auto& [row, col] : {std::pair{0, 0}, std::pair{128, 128}, std::pair{37, 101}}) {
        landscape::copy_view_window(window.data(), map.data(), row, col);
        for (int r : {0, 64, 127})
            for (int k : {0, 1, 127})
                for (std::uint32_t b = 0; b < cell_bytes; ++b)
                    ASSERT_EQ(window[(r * window_size + k) * cell_bytes + b],
                              map[((row + r) * 256 + col + k) * cell_bytes + b]);
    }
}

TEST(ColumnStep, EqualsTheTwoStageDivision)
{
    for (int r = 0; r < window_size; ++r) ASSERT_EQ(landscape::column_step(r), 1179648000 / (r + 110) / 64) << r;
}

// Renders windows made cell by cell; every other cell is height 255, which projects to
// the clamped row 199 in every window row and so never shows.
class LandscapeRender : public ::testing::Test {
protected:
    void SetUp() override { landscape::build_projection_table(table.data()); }
    void set_cell(int r, int k, std::uint8_t height, std::uint8_t colour)
    {
        window[(r * window_size + k) * cell_bytes] = height;
        window[(r * window_size + k) * cell_bytes + 1] = colour;
    }
    void render() { landscape::render_landscape(frame.data(), window.data(), table.data()); }
    // Column of cell k in window row r: 160 less 64 steps, then k steps, floored.
    static int column_of(int r, int k)
    {
        const std::int64_t step = 18432000 / (r + 110);
        const std::int64_t x = 160 * 65536 - 64 * step + k * step;
        return static_cast<int>(x >= 0 ? x / 65536 : -((-x + 65535) / 65536));
    }
    int drawn_pixels() const
    {
        return static_cast<int>(std::count_if(frame.begin(), frame.end(), [](std::uint8_t p) { return p != 0; }));
    }

    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> window = std::vector<std::uint8_t>(landscape::window_bytes, 255);
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(landscape::frame_bytes);
};

TEST_F(LandscapeRender, SamplesClampedToRow199NeverShow)
{
    render();
    EXPECT_EQ(drawn_pixels(), 0);
    const auto& ybuffer = landscape::landscape_state.ybuffer;
    EXPECT_TRUE(std::all_of(ybuffer.begin(), ybuffer.end(), [](std::uint8_t y) { return y == 199; }));
}

TEST_F(LandscapeRender, ASampleOnTheRowAlreadyDrawnIsHidden)
{
    // Cell 64 of every row lands on column 160.
    set_cell(0, 64, 55, 11);  // 11000 / 110: row 100
    set_cell(1, 64, 56, 22);  // 11200 / 111: row 100 as well, hidden
    set_cell(2, 64, 50, 33);  // 10000 / 112: row 89, above it
    set_cell(3, 64, 51, 44);  // 10200 / 113: row 90, below the horizon, hidden
    render();
    EXPECT_EQ(frame[100 * 320 + 160], 11);
    EXPECT_EQ(frame[89 * 320 + 160], 33);
    EXPECT_EQ(drawn_pixels(), 2);
    EXPECT_EQ(landscape::landscape_state.ybuffer[160], 89);
}

TEST_F(LandscapeRender, NearRowsLoseTheirSamplesBeyondTheScreenSides)
{
    EXPECT_EQ(column_of(0, 0), -4);
    EXPECT_EQ(column_of(0, 127), 321);
    for (int r : {0, 1, 2}) {
        std::fill(window.begin(), window.end(), 255);
        std::fill(frame.begin(), frame.end(), 0);
        for (int k = 0; k < window_size; ++k) set_cell(r, k, 28, static_cast<std::uint8_t>(k + 1));  // row 50
        render();
        int inside = 0;
        for (int k = 0; k < window_size; ++k) {
            const int column = column_of(r, k);
            if (column < 0 || column > 319) continue;
            ++inside;
            ASSERT_EQ(frame[50 * 320 + column], k + 1) << "row " << r << " cell " << k;
        }
        EXPECT_LT(inside, window_size) << r;
        EXPECT_EQ(drawn_pixels(), inside) << r;
    }
}

TEST(WindowDrift, FollowsTheSineOfBothPhases)
{
    build_sine_table();
    struct Case {
        std::uint32_t phase;  // after the step
        int position;
    };
    const Case cases[] = {
        {0, 64}, {4096, 64}, {8192, 64}, {4096 * 1000, 64}, {1024, 128}, {3072, 0}, {4096 * 5 + 1024, 128}};
    for (const Case& c : cases) {
        landscape::landscape_state.window_phase_row = c.phase - 15;
        landscape::landscape_state.window_phase_col = c.phase - 18;
        landscape::advance_drift();
        EXPECT_EQ(landscape::landscape_state.window_phase_row, c.phase);
        EXPECT_EQ(landscape::landscape_state.window_row, c.position) << c.phase;
        EXPECT_EQ(landscape::landscape_state.window_col, c.position) << c.phase;
    }
}

class LandscapePart : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        palette[0] = 20;  // colour 0 is forced to black by the part
        use_tables(texture, palette);
        install_keyboard_handler();
        install_frame_timer();
    }
    std::vector<std::uint8_t> texture =
        make_texture([](int v, int u) { return static_cast<std::uint8_t>((v * 3 + u * 5) & 255); });
    std::vector<std::uint8_t> palette = make_palette();
};

TEST_F(LandscapePart, Runs560FramesAndLeavesThePictureOfTheLastButOnePass)
{
    run_landscape_part();

    EXPECT_EQ(frame_timer.frame_count.raw(), 560u);
    EXPECT_EQ(landscape::landscape_state.window_phase_row, 560u * 15);
    EXPECT_EQ(landscape::landscape_state.window_phase_col, 560u * 18);
    const auto& dac = pc::machine().vga.dac;
    EXPECT_TRUE(std::all_of(dac.begin(), dac.begin() + 3, [](std::uint8_t c) { return c == 0; }));
    EXPECT_TRUE(std::equal(palette.begin() + 3, palette.end(), dac.begin() + 3));

    // Pass 560 showed what pass 559 drew, from the window after 558 drift steps.
    landscape::landscape_state.window_phase_row = 0;
    landscape::landscape_state.window_phase_col = 0;
    for (int i = 0; i < 558; ++i) landscape::advance_drift();
    std::vector<std::uint8_t> window(landscape::window_bytes), expected(landscape::frame_bytes);
    const landscape::LandscapeState& s = landscape::landscape_state;
    landscape::copy_view_window(window.data(), s.height_map, s.window_row, s.window_col);
    landscape::render_landscape(expected.data(), window.data(), s.projection_table);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), video_memory));
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](std::uint8_t p) { return p != 0; }), 1000);
}

TEST_F(LandscapePart, EscEndsItWithThePictureLeftOnTheScreen)
{
    pc::queue_key(pc::machine().now + 100 * pc::ticks_per_frame, 0x01);
    run_landscape_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 1);
    EXPECT_GE(frame_timer.frame_count.raw(), 99u);
    EXPECT_LE(frame_timer.frame_count.raw(), 101u);
    EXPECT_EQ(landscape::landscape_state.window_phase_row, frame_timer.frame_count.raw() * 15);
    EXPECT_TRUE(std::any_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p != 0; }));
}

}  // namespace
