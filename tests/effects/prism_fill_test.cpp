// Edge tracing and the texture mapping of one prism face.
#include <vector>

#include <gtest/gtest.h>

#include "core/textures.h"
#include "effects/prism.h"
#include "tests/effects/effects_support.h"

namespace {

using prism::ScreenPoint;

constexpr std::int16_t untouched_edge = -999;
constexpr std::uint8_t untouched_pixel = 0xEE;

// ceil(a / b) for b > 0, by plain case analysis.
int ceil_div(int a, int b) { return a / b + ((a % b != 0 && a > 0) ? 1 : 0); }

struct EdgeCase {
    int x0, y0, x1, y1;
};

TEST(TraceEdge, MatchesTheCeilingOfTheExactSlope)
{
    const EdgeCase cases[] = {
        {10, 0, 50, 8},      // shallow, rising x
        {50, 0, 10, 8},      // shallow, falling x
        {10, 3, 13, 11},     // steep, rising
        {13, 3, 10, 11},     // steep, falling
        {100, 20, 100, 30},  // vertical
        {0, 5, 7, 6},        // one row
        {5, 0, -6, 7},       // crosses zero
        {0, 0, 255, 199},    // as tall as the table
    };
    for (const EdgeCase& c : cases) {
        for (int side : {prism::edge_left, prism::edge_right}) {
            for (prism::FaceEdge& e : prism::prism_state.face_edges) e = {untouched_edge, untouched_edge};
            prism::trace_edge(c.x0, c.y0, c.x1, c.y1, side);
            const int h = c.y1 - c.y0;
            for (int n = 0; n < prism::face_edge_rows; ++n) {
                const int expected = n < h ? c.x0 + ceil_div(n * (c.x1 - c.x0), h) : untouched_edge;
                ASSERT_EQ(prism::prism_state.face_edges[n][side], expected) << "edge from " << c.x0 << " row " << n;
                ASSERT_EQ(prism::prism_state.face_edges[n][1 - side], untouched_edge);
            }
        }
    }
}

TEST(TraceEdge, WritesNothingWithoutHeight)
{
    for (const EdgeCase c : {EdgeCase{10, 40, 90, 40}, EdgeCase{10, 40, 90, 30}}) {
        for (prism::FaceEdge& e : prism::prism_state.face_edges) e = {untouched_edge, untouched_edge};
        prism::trace_edge(c.x0, c.y0, c.x1, c.y1, prism::edge_left);
        for (const prism::FaceEdge& e : prism::prism_state.face_edges) ASSERT_EQ(e[0], untouched_edge);
    }
}

// A FrameBuffer of 201 rows filled with a marker, and a texture holding its own row or
// column number.
class FaceFill : public ::testing::Test {
protected:
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(prism::frame_buffer_size, untouched_pixel);
    std::vector<std::uint8_t> rows = make_texture([](int v, int) { return static_cast<std::uint8_t>(v); });
    std::vector<std::uint8_t> columns = make_texture([](int, int u) { return static_cast<std::uint8_t>(u); });

    std::uint8_t pixel(int x, int y) const { return frame[y * 320 + x]; }
    // The texture row of screen row n of a face h rows high.
    static int texture_row(int n, int h) { return ((n * (65280 / h)) % 65536) >> 8; }
};

TEST_F(FaceFill, FaceWithoutHeightIsSkipped)
{
    textures.texture_a = rows.data();
    for (const std::int16_t bottom : {std::int16_t{50}, std::int16_t{40}}) {
        prism::fill_prism_face(frame.data(), {100, 50}, {200, 50}, {210, bottom}, {90, bottom});
        for (std::uint8_t p : frame) ASSERT_EQ(p, untouched_pixel);
    }
}

TEST_F(FaceFill, RectangleCoversTextureRowsTopToBottomAndColumnsLeftToRight)
{
    const ScreenPoint p0{40, 10}, p1{296, 10}, p2{296, 20}, p3{40, 20};
    textures.texture_a = rows.data();
    prism::fill_prism_face(frame.data(), p0, p1, p2, p3);
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = y >= 10 && y < 20 && x >= 40 && x < 296;
            ASSERT_EQ(pixel(x, y), inside ? texture_row(y - 10, 10) : untouched_pixel) << x << "," << y;
        }
    textures.texture_a = columns.data();
    prism::fill_prism_face(frame.data(), p0, p1, p2, p3);
    for (int x = 40; x < 296; ++x) ASSERT_EQ(pixel(x, 15), x - 40);  // 256 texels over 256 pixels
}

TEST_F(FaceFill, NarrowRowsDrawNothingOrTexelZeroWhileRowsBelowStillAdvance)
{
    // Left edge straight down at x = 100, right edge 100 + n: row n is n pixels wide.
    const ScreenPoint p0{100, 30}, p1{100, 30}, p2{110, 40}, p3{100, 40};
    textures.texture_a = rows.data();
    prism::fill_prism_face(frame.data(), p0, p1, p2, p3);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, 30), untouched_pixel);
    for (int n = 1; n < 10; ++n)
        for (int x = 99; x <= 111; ++x) {
            const bool inside = x >= 100 && x < 100 + n;
            ASSERT_EQ(pixel(x, 30 + n), inside ? texture_row(n, 10) : untouched_pixel) << n;
        }
    textures.texture_a = columns.data();
    prism::fill_prism_face(frame.data(), p0, p1, p2, p3);
    EXPECT_EQ(pixel(100, 31), 0);  // one pixel wide: texel column 0
    EXPECT_EQ(pixel(100, 32), 0);
    EXPECT_EQ(pixel(101, 32), 128);  // two pixels: columns 0 and 128
}

TEST_F(FaceFill, FaceReachingPastTheBottomIsCutAtRow200WithItsFullHeightStep)
{
    textures.texture_a = rows.data();
    prism::fill_prism_face(frame.data(), {50, 190}, {60, 190}, {60, 210}, {50, 210});
    for (int n = 0; n < 10; ++n)
        for (int x = 50; x < 60; ++x) ASSERT_EQ(pixel(x, 190 + n), texture_row(n, 20));
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, 200), untouched_pixel);
}

}  // namespace
