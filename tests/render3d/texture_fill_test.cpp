// The texture filler: coverage, texel choice, wrapping, clipping and its rejections.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render3d/render_support.h"

namespace {

constexpr int guard = 4096;
constexpr std::uint8_t background = 255;

// A frame with guard bytes on both sides and a texture whose texel is chosen by the test.
struct TextureTarget {
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(64000 + 2 * guard, background);

    explicit TextureTarget(bool texel_is_column)
    {
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u) texture[v * 256 + u] = static_cast<std::uint8_t>(texel_is_column ? u : v);
        fill_target.env_texture = texture.data();
        fill_target.target_frame_buffer = block.data() + guard;
    }
    std::uint8_t at(int x, int row) const { return block[guard + 320 * row + x]; }
    int painted() const
    {
        return static_cast<int>(
            std::count_if(block.begin(), block.end(), [](std::uint8_t p) { return p != background; }));
    }
    bool guards_clean() const
    {
        return std::all_of(block.begin(), block.begin() + guard, [](std::uint8_t p) { return p == background; }) &&
               std::all_of(block.end() - guard, block.end(), [](std::uint8_t p) { return p == background; });
    }
};

// A corner from screen position and texture position in whole texels.
TexturedCorner corner(std::int16_t x, std::int16_t y, int u_texels, int v_texels)
{
    return {pack_vertex(x, y), static_cast<std::uint16_t>(u_texels * 256), static_cast<std::uint16_t>(v_texels * 256)};
}

TEST(TextureFill, RightTriangleTexelColumns)
{
    TextureTarget t(true);
    fill_textured_triangle(corner(10, 10, 20, 0), corner(20, 10, 30, 0), corner(10, 20, 20, 0));
    // The gradient is 10 texels over 10 + 1/16 pixels.
    const int row10[] = {20, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(t.at(10 + x, 10), row10[x]) << x;
    EXPECT_EQ(t.at(9, 10), background);
    EXPECT_EQ(t.at(20, 10), background);
    for (int row = 11; row < 20; ++row) {
        EXPECT_NE(t.at(10 + 19 - row, row), background) << row;
        EXPECT_EQ(t.at(10 + 20 - row, row), background) << row;
    }
    EXPECT_EQ(t.painted(), 55);
}

TEST(TextureFill, CoordinatesWrapEvery128Texels)
{
    TextureTarget t(true);
    fill_textured_triangle(corner(10, 10, 130, 0), corner(40, 10, 130, 0), corner(10, 40, 130, 0));
    EXPECT_EQ(t.at(12, 12), 2);
}

TEST(TextureFill, ClippedRowsAdvanceTheTexture)
{
    TextureTarget t(false);
    // V runs from 0 at row -50 to 150 at row 250, half a texel a row.
    fill_textured_triangle(corner(10, -50, 0, 0), corner(60, 100, 0, 75), corner(10, 250, 0, 150));
    EXPECT_EQ(t.at(10, 0), 25);
    EXPECT_EQ(t.at(10, 100), 75);
    EXPECT_EQ(t.at(10, 199), 124);
    EXPECT_TRUE(t.guards_clean());

    // Middle vertex above row 0: the upper part is skipped down to row -10 (40 rows, V 20),
    // then the lower part 10 rows more, V rising (100 - 20) / 160 a row to 25. Its right
    // edge runs from 60 + 1/16 at row -10 towards column 10 at row 150, at 56.9375 on row 0.
    TextureTarget above(false);
    fill_textured_triangle(corner(10, -50, 0, 0), corner(60, -10, 0, 20), corner(10, 150, 0, 100));
    EXPECT_EQ(above.at(9, 0), background);
    EXPECT_EQ(above.at(10, 0), 25);
    EXPECT_EQ(above.at(55, 0), 25);
    EXPECT_EQ(above.at(56, 0), background);
}

TEST(TextureFill, NothingDrawn)
{
    struct Case {
        const char* what;
        TexturedCorner a, b, c;
    };
    const Case cases[] = {
        {"no vertex in the screen's columns", corner(-100, 0, 0, 0), corner(400, 100, 9, 9), corner(-50, 199, 5, 5)},
        {"on one line", corner(10, 10, 0, 0), corner(20, 20, 50, 0), corner(30, 30, 9, 9)},
        {"top corners coincide", corner(10, 10, 0, 0), corner(10, 10, 50, 0), corner(30, 50, 9, 9)},
        {"one row", corner(10, 10, 0, 0), corner(50, 10, 50, 0), corner(90, 10, 9, 9)},
        {"below the screen", corner(10, 200, 0, 0), corner(50, 210, 50, 0), corner(90, 220, 9, 9)},
        {"above the screen", corner(10, -30, 0, 0), corner(50, -20, 50, 0), corner(90, -1, 9, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureTarget t(true);
        fill_textured_triangle(c.a, c.b, c.c);
        EXPECT_EQ(t.painted(), 0);
    }
}

// A span that starts off the left edge reads, from column 0 on, what the same triangle
// five columns further right reads from column 5 on.
TEST(TextureFill, LeftClipAdvancesAlongTheGradient)
{
    TextureTarget clipped(true);
    fill_textured_triangle(corner(-5, 20, 0, 0), corner(95, 20, 100, 0), corner(-5, 60, 0, 0));
    TextureTarget whole(true);
    fill_textured_triangle(corner(0, 20, 0, 0), corner(100, 20, 100, 0), corner(0, 60, 0, 0));
    for (int row = 20; row < 60; ++row)
        for (int x = 0; x + 5 < 320; ++x) ASSERT_EQ(clipped.at(x, row), whole.at(x + 5, row)) << row << " " << x;
    EXPECT_EQ(clipped.at(0, 20), 4);
}

TEST(TextureFill, StaysInsideTheFrame)
{
    TextureTarget t(true);
    std::uint32_t seed = 99;
    auto next = [&](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low));
    };
    for (int n = 0; n < 3000; ++n) {
        auto c = [&] {
            return TexturedCorner{
                pack_vertex(static_cast<std::int16_t>(next(-300, 620)), static_cast<std::int16_t>(next(-200, 400))),
                static_cast<std::uint16_t>(next(0, 65536)), static_cast<std::uint16_t>(next(0, 65536))};
        };
        fill_textured_triangle(c(), c(), c());
    }
    EXPECT_TRUE(t.guards_clean());
    EXPECT_GT(t.painted(), 30000);
}

}  // namespace
