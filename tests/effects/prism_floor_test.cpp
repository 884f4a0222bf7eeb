// The floor against a per-pixel computation of its two texture coordinates.
#include <vector>

#include <gtest/gtest.h>

#include "core/fixed_math.h"
#include "core/textures.h"
#include "effects/prism.h"
#include "tests/effects/effects_support.h"

namespace {

constexpr std::uint8_t untouched_pixel = 0xEE;

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
std::int64_t mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

struct TexelPosition {
    int row, column;
};

// Texture row and column of pixel pair j on floor row i, worked out on their own: the
// row's starting u and v, v's whole part moved back by the scroll alone, then both back
// by 128 texels; v's 16-bit low half steps by dv (mod 65536) and each carry out of it,
// like the first borrow, lands in u.
TexelPosition floor_texel(int i, int j, std::uint16_t angle, std::uint8_t scroll)
{
    const std::int64_t fc = floor_div(1000 * std::int64_t{fixed_math.sine_table[(angle & 4095) + 1024]}, 65536);
    const std::int64_t fs = floor_div(1000 * std::int64_t{fixed_math.sine_table[angle & 4095]}, 65536);
    const std::int64_t d = 50 + 3 * i / 4;
    const std::int64_t k = 98304 / d;
    const std::int64_t du = floor_div(k * fc, 1024), dv = floor_div(k * fs, 1024);
    const std::int64_t u = -80 * du + (i - 50) * dv;
    const std::int64_t v = -80 * dv - (i - 50) * du;
    const std::int64_t v_low = mod(v, 65536);
    const std::int64_t v_scrolled = mod((v_low >> 8) - scroll, 256) * 256 + (v_low & 255);
    const std::int64_t v_now = v_scrolled - 0x8000 + j * mod(dv, 65536);
    const std::int64_t carries = floor_div(v_now, 65536);
    const std::int64_t u_now = mod(u, 65536) - 0x8000 + j * mod(du, 65536) + carries;
    return {static_cast<int>(mod(v_now, 65536) >> 8), static_cast<int>(mod(u_now, 65536) >> 8)};
}

struct FloorCase {
    std::uint16_t angle;
    std::uint8_t scroll;
};

TEST(Floor, EveryPixelPairShowsItsTexel)
{
    build_sine_table();
    std::vector<std::uint8_t> rows = make_texture([](int v, int) { return static_cast<std::uint8_t>(v); });
    std::vector<std::uint8_t> columns = make_texture([](int, int u) { return static_cast<std::uint8_t>(u); });
    const FloorCase cases[] = {{0, 0}, {0, 5}, {0, 255}, {512, 77}, {3000, 200}};
    for (const FloorCase& c : cases) {
        prism::prism_state.floor_angle = c.angle;
        prism::prism_state.floor_scroll = c.scroll;
        std::vector<std::uint8_t> by_row(prism::frame_buffer_size, untouched_pixel);
        std::vector<std::uint8_t> by_column = by_row;
        textures.texture_a = rows.data();
        prism::draw_floor(by_row.data());
        textures.texture_a = columns.data();
        prism::draw_floor(by_column.data());
        for (int y = 0; y < 201; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::size_t at = y * 320 + x;
                if (y < 100 || y == 200) {
                    ASSERT_EQ(by_row[at], untouched_pixel);
                    continue;
                }
                const TexelPosition t = floor_texel(y - 100, x / 2, c.angle, c.scroll);
                ASSERT_EQ(by_row[at], t.row) << "angle " << c.angle << " at " << x << "," << y;
                ASSERT_EQ(by_column[at], t.column) << "angle " << c.angle << " at " << x << "," << y;
            }
    }
}

// By hand for the first pixel of row 100, angle 0, no scroll: d = 50, K = 1966,
// du = 1919, u = -153520 and v = 95950, i.e. 43088 and 30414 in 16 bits; less 8000h each
// with a borrow: v = F6CEh, u = 284Fh.
TEST(Floor, FirstPixelWorkedByHand)
{
    build_sine_table();
    std::vector<std::uint8_t> rows = make_texture([](int v, int) { return static_cast<std::uint8_t>(v); });
    std::vector<std::uint8_t> columns = make_texture([](int, int u) { return static_cast<std::uint8_t>(u); });
    std::vector<std::uint8_t> frame(prism::frame_buffer_size);
    prism::prism_state.floor_angle = 0;
    prism::prism_state.floor_scroll = 0;
    textures.texture_a = rows.data();
    prism::draw_floor(frame.data());
    EXPECT_EQ(frame[100 * 320], 0xF6);
    textures.texture_a = columns.data();
    prism::draw_floor(frame.data());
    EXPECT_EQ(frame[100 * 320], 0x28);
}

}  // namespace
