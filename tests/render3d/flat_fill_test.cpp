// The flat filler: its window, its rejections, its offset arithmetic and the blend mode.
#include <gtest/gtest.h>

#include "tests/render3d/render_support.h"

namespace {

constexpr std::uint8_t colour = 9;

void fill(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    fill_flat_triangle(pack_vertex(x0, y0), pack_vertex(x1, y1), pack_vertex(x2, y2), colour);
}

int painted(const FlatTarget& t)
{
    int n = 0;
    for (std::size_t i = 0; i < t.block.size(); ++i) n += t.block[i] != t.fill;
    return n;
}

TEST(FlatFill, RightTriangleRowsShrinkByOne)
{
    FlatTarget t;
    fill(10, 10, 20, 10, 10, 20);
    for (int row = 0; row < 201; ++row) {
        const auto [first, end] = t.covered(row);
        if (row < 10 || row >= 20) {
            EXPECT_EQ(first, -1) << row;
            continue;
        }
        EXPECT_EQ(first, 10) << row;
        EXPECT_EQ(end, 20 - (row - 10)) << row;
    }
    EXPECT_EQ(painted(t), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
}

TEST(FlatFill, NothingDrawn)
{
    struct Case {
        const char* what;
        std::int16_t x0, y0, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"one row", 10, 50, 100, 50, 200, 50},
        {"top below row 201", 10, 202, 100, 250, 50, 300},
        {"bottom above row 1", 10, -50, 100, -20, 50, 0},
        {"every vertex left or right of the screen", -100, 0, 500, 100, -50, 199},
        {"two coinciding corners on a flat top", 40, 30, 40, 30, 90, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTarget t;
        fill(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(painted(t), 0);
    }
}

TEST(FlatFill, TallTriangleCoversRowsOneTo200Only)
{
    FlatTarget t;
    fill(0, -20, 319, -20, 160, 300);
    EXPECT_EQ(t.covered(0).first, -1) << "row 0 is never drawn";
    EXPECT_NE(t.covered(1).first, -1);
    EXPECT_NE(t.covered(200).first, -1) << "row 200 lies in the spare bytes";
    // Nothing before the frame, nothing after row 200.
    for (int i = 0; i < 600 + 320; ++i) EXPECT_EQ(t.block[i], 0) << i;
    for (std::size_t i = 600 + 320 * 201; i < t.block.size(); ++i) EXPECT_EQ(t.block[i], 0) << i;

    // Middle vertex above row 1: the lower part starts from the edges at row -10 (right
    // edge 140 + 65526/65536 + 4095/65536), moved 11 rows down to row 1, where the right
    // edge b-c lies at 134.62; it reaches column 100 at row 59.
    FlatTarget above;
    fill(100, -40, 140, -10, 100, 60);
    EXPECT_EQ(above.covered(0).first, -1);
    EXPECT_EQ(above.covered(1), (std::pair{100, 134}));
    EXPECT_EQ(above.covered(58), (std::pair{100, 101}));
    EXPECT_EQ(above.covered(59).first, -1);
}

TEST(FlatFill, ClippedLeftEnds)
{
    {
        // A span whose left end lies at column -10 on row 100 starts at column 0.
        FlatTarget t;
        fill(-10, 90, 60, 100, -10, 110);
        EXPECT_EQ(t.covered(100).first, 0);
        EXPECT_EQ(t.at(310, 99), 0) << "column -10 of row 100 is not column 310 of row 99";
    }
    {
        // Left end at column -400 on row 1: the offset 320 - 400 wraps to 65456, beyond
        // the row, so row 1 stays empty although the triangle covers it.
        FlatTarget t;
        fill(-400, 1, 100, 1, 100, 3);
        EXPECT_EQ(t.covered(1).first, -1);
        EXPECT_NE(t.covered(2).first, -1);
    }
}

TEST(FlatFill, BlendModeLooksUpTheTable)
{
    std::vector<std::uint8_t> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    fill_target.span_blend_table = table.data();
    fill_target.span_mode = SpanMode::blend;
    FlatTarget t(200);
    fill_flat_triangle(pack_vertex(10, 10), pack_vertex(20, 10), pack_vertex(10, 20), 6);
    fill_target.span_mode = SpanMode::solid;
    EXPECT_EQ(t.at(10, 10), table[6 * 256 + 200]);
    EXPECT_EQ(t.at(15, 12), table[6 * 256 + 200]);
    EXPECT_EQ(t.at(30, 12), 200);
}

// Triangles of every kind around and across the screen never write outside the rows
// 1..200 of the block, in either mode.
TEST(FlatFill, StaysInsideItsWindow)
{
    std::vector<std::uint8_t> table(65536, 77);
    fill_target.span_blend_table = table.data();
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(2 * range)) -
                                         range / 2);
    };
    for (const SpanMode mode : {SpanMode::solid, SpanMode::blend}) {
        fill_target.span_mode = mode;
        FlatTarget t(0);
        for (int n = 0; n < 3000; ++n)
            fill_flat_triangle(pack_vertex(next(400), next(300)), pack_vertex(next(400), next(300)),
                               pack_vertex(next(400), next(300)), 5);
        for (int i = 0; i < 600 + 320; ++i) ASSERT_EQ(t.block[i], 0) << i;
        for (std::size_t i = 600 + 320 * 201; i < t.block.size(); ++i) ASSERT_EQ(t.block[i], 0) << i;
    }
    fill_target.span_mode = SpanMode::solid;
}

// The rows the filler says it drew on hold every pixel it changed, for triangles inside,
// across and outside the screen, in both modes; rows it skipped are not added.
TEST(FlatFill, RowsDrawnHoldEveryChangedPixel)
{
    std::vector<std::uint8_t> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i + 1);
    fill_target.span_blend_table = table.data();
    std::uint32_t seed = 777;
    auto next = [&](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low)));
    };
    for (const SpanMode mode : {SpanMode::solid, SpanMode::blend}) {
        fill_target.span_mode = mode;
        FlatTarget t(0);
        for (int n = 0; n < 3000; ++n) {
            // Small triangles near the screen's edges and corners, and large ones across it.
            const int reach = n % 2 ? 30 : 400;
            const int x = next(-20, 340), y = next(-20, 220);
            auto corner = [&] {
                return pack_vertex(static_cast<std::int16_t>(x + next(-reach, reach)),
                                   static_cast<std::int16_t>(y + next(-reach, reach)));
            };
            const std::vector<std::uint8_t> before = t.block;
            fill_target.flat_rows_drawn = {};
            fill_flat_triangle(corner(), corner(), corner(), static_cast<std::uint8_t>(n % 32));
            const RowSpan drawn = fill_target.flat_rows_drawn;
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (before[i] == t.block[i]) continue;
                const int row = (static_cast<int>(i) - 600) / 320;
                ASSERT_GE(row, drawn.first) << n;
                ASSERT_LT(row, drawn.end) << n;
            }
        }
    }
    fill_target.span_mode = SpanMode::solid;
    FlatTarget t;
    fill_target.flat_rows_drawn = {};
    fill(10, -30, 20, -10, 30, 0);  // above row 1
    EXPECT_LE(fill_target.flat_rows_drawn.end, fill_target.flat_rows_drawn.first);
    fill(10, 50, 20, 60, 5, 70);
    fill(10, 20, 20, 25, 5, 30);
    EXPECT_EQ(fill_target.flat_rows_drawn.first, 20);
    EXPECT_EQ(fill_target.flat_rows_drawn.end, 70);
}

}  // namespace

namespace {

// In blend mode every pixel a triangle covers, in runs of every length from 1 to the
// screen's width, is the table's entry for the colour and what lay below it; the pixels
// next to the runs keep what they held. The coverage is that of the same triangle in
// solid colour.
TEST(FlatFill, BlendedRunsOfEveryLengthLookUpEachPixel)
{
    std::vector<std::uint8_t> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
    fill_target.span_blend_table = table.data();
    const auto below = [](std::size_t i) { return static_cast<std::uint8_t>((i * 40503u) >> 5); };
    constexpr std::uint8_t blend_colour = 3;
    struct Corners {
        std::int16_t x0, y0, x1, y1, x2, y2;
    };
    const Corners cases[] = {
        {5, 2, 6, 60, 100, 30},       // runs growing from 1 pixel and shrinking to it
        {-30, 70, 350, 90, 40, 199},  // clipped at both sides, the full width
        {300, 150, 319, 151, 200, 200},
    };
    for (const Corners& c : cases) {
        SCOPED_TRACE(c.x0);
        FlatTarget covered(0);
        fill_target.span_mode = SpanMode::solid;
        fill_flat_triangle(pack_vertex(c.x0, c.y0), pack_vertex(c.x1, c.y1), pack_vertex(c.x2, c.y2), 1);
        FlatTarget t(0);
        for (std::size_t i = 0; i < t.block.size(); ++i) t.block[i] = below(i);
        fill_target.span_mode = SpanMode::blend;
        fill_flat_triangle(pack_vertex(c.x0, c.y0), pack_vertex(c.x1, c.y1), pack_vertex(c.x2, c.y2), blend_colour);
        fill_target.span_mode = SpanMode::solid;
        int wrong = 0;
        for (std::size_t i = 0; i < t.block.size(); ++i) {
            const std::uint8_t expected = covered.block[i] != 0 ? table[blend_colour * 256u + below(i)] : below(i);
            wrong += t.block[i] != expected;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(painted(covered), 100);
    }
}

}  // namespace
