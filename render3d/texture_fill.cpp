// Affine texture mapping: one horizontal gradient per triangle, per-row steps along the
// left edge, texture coordinates in 16.16 texels wrapping every 128.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/fixed_math.h"
#include "render3d/fillers.h"

namespace {

constexpr std::uint32_t screen_right = 320u << 16;

struct Corner {
    std::int32_t x, y;
    std::int32_t u, v;  // 16.16 texels
};

Corner unpack(const TexturedCorner& c)
{
    return {static_cast<std::int16_t>(c.packed >> 16), static_cast<std::int16_t>(c.packed & 0xFFFF),
            static_cast<std::int32_t>(c.u) << 8, static_cast<std::int32_t>(c.v) << 8};
}

// (dx * 65536) / dy with the dividend held in 32 bits.
std::int32_t edge_slope(std::int32_t dx, std::int32_t dy)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(dx) << 16) / dy;
}

// (difference * 65536) / width in 64 bits; false when the quotient does not fit 32 bits
// (slivers a tiny fraction of a pixel wide), and the triangle is then skipped.
bool gradient(std::int64_t difference, std::int32_t width, std::int32_t& out)
{
    const std::int64_t g = difference * 65536 / width;
    if (g > std::numeric_limits<std::int32_t>::max() || g < std::numeric_limits<std::int32_t>::min()) return false;
    out = static_cast<std::int32_t>(g);
    return true;
}

// The walk along the two edges: their 16.16 columns and the left edge's texture
// coordinates; or the steps of these from one row to the next.
struct Edges {
    std::uint32_t left = 0, right = 0, u = 0, v = 0;

    Edges advanced(std::int32_t rows, const Edges& step) const
    {
        const auto k = static_cast<std::uint32_t>(rows);
        return {left + k * step.left, right + k * step.right, u + k * step.u, v + k * step.v};
    }
};

template <bool clip>
void draw_span(const std::uint8_t* texture, std::uint8_t* out, std::int32_t xl, std::int32_t xr, std::uint32_t tu,
               std::uint32_t tv, std::uint32_t su, std::uint32_t sv)
{
    if constexpr (clip) {
        if (xr > 320) xr = 320;
        if (xl < 0) {
            const auto k = static_cast<std::uint32_t>(-xl);
            tu += k * su;
            tv += k * sv;
            xl = 0;
        }
    }
    for (std::int32_t x = xl; x < xr; ++x) {
        out[x] = texture[((tv >> 8) & 0x7F00) | ((tu >> 16) & 0x7F)];
        tu += su;
        tv += sv;
    }
}

// The rows first..end-1, both parts of the triangle in one loop: from a row above
// `middle` the edges step by `upper`, from the others by `lower`. One loop instead of one
// per part saves the mispredicted end of the first. The walk runs in locals, the frame
// and texture pointers too: a byte store may alias anything, so whatever lives in memory
// would be stored and read back around every pixel.
template <bool clip>
void draw_rows(std::int32_t first, std::int32_t end, std::int32_t middle, Edges at, const Edges& upper,
               const Edges& lower, std::uint32_t su, std::uint32_t sv)
{
    const std::uint8_t* const texture = fill_target.env_texture;
    std::uint8_t* row = fill_target.target_frame_buffer + 320 * first;
    for (std::int32_t n = first; n < end; ++n) {
        draw_span<clip>(texture, row, static_cast<std::int32_t>(at.left) >> 16,
                        static_cast<std::int32_t>(at.right) >> 16, at.u, at.v, su, sv);
        const Edges& step = n < middle ? upper : lower;
        at = at.advanced(1, step);
        row += 320;
    }
}

}  // namespace

void fill_textured_triangle(TexturedCorner pa, TexturedCorner pb, TexturedCorner pc)
{
    auto y_of = [](const TexturedCorner& c) { return static_cast<std::int16_t>(c.packed & 0xFFFF); };
    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    if (!(y_of(pb) < y_of(pc))) std::swap(pb, pc);
    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    const Corner a = unpack(pa), b = unpack(pb), c = unpack(pc);
    if (c.y < 0 || a.y >= 200) return;
    // No rows inside the frame (this includes dy_ac = 0).
    const std::int32_t first = std::max(a.y, 0), end = std::min(c.y, 200);
    if (end <= first) return;

    const int inside = (pa.packed < screen_right) + (pb.packed < screen_right) + (pc.packed < screen_right);
    if (inside == 0) return;

    const std::int32_t dy_ac = c.y - a.y;
    const std::int32_t dy_ab = b.y - a.y;
    const std::int32_t dy_bc = c.y - b.y;
    const std::int32_t s_ac = edge_slope(c.x - a.x, dy_ac);
    const std::int32_t s_ab = dy_ab != 0 ? edge_slope(b.x - a.x, dy_ab) : 0;
    const std::int32_t s_bc = dy_bc != 0 ? edge_slope(c.x - b.x, dy_bc) : 0;

    const auto column = [](std::int32_t x) { return static_cast<std::uint32_t>(x) << 16; };
    const Edges at_a{column(a.x), column(a.x) + 4096, static_cast<std::uint32_t>(a.u), static_cast<std::uint32_t>(a.v)};
    // The steps of the upper part, and where the walk stands at row b.y.
    Edges upper, at_b;
    std::int32_t du_dx = 0, dv_dx = 0;
    if (dy_ab != 0) {
        const std::int32_t width =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(s_ab - s_ac) * static_cast<std::uint32_t>(dy_ab));
        if (width == 0) return;
        const std::int64_t mu = a.u + truncated_quotient(static_cast<std::int64_t>(c.u - a.u) * dy_ab, dy_ac);
        const std::int64_t mv = a.v + truncated_quotient(static_cast<std::int64_t>(c.v - a.v) * dy_ab, dy_ac);
        if (!gradient(b.u - mu, width, du_dx) || !gradient(b.v - mv, width, dv_dx)) return;
        if (s_ac <= s_ab)
            upper = {static_cast<std::uint32_t>(s_ac), static_cast<std::uint32_t>(s_ab),
                     static_cast<std::uint32_t>((c.u - a.u) / dy_ac), static_cast<std::uint32_t>((c.v - a.v) / dy_ac)};
        else
            upper = {static_cast<std::uint32_t>(s_ab), static_cast<std::uint32_t>(s_ac),
                     static_cast<std::uint32_t>((b.u - a.u) / dy_ab), static_cast<std::uint32_t>((b.v - a.v) / dy_ab)};
        at_b = at_a.advanced(dy_ab, upper);
    } else {
        const std::int64_t d = static_cast<std::int64_t>(b.x - a.x) * 65536;
        if (d == 0) return;
        const auto width = static_cast<std::int32_t>(std::llabs(d) + 4096);
        const Corner& l = a.x >= b.x ? b : a;
        const Corner& r = a.x >= b.x ? a : b;
        if (!gradient(r.u - l.u, width, du_dx) || !gradient(r.v - l.v, width, dv_dx)) return;
        at_b = {column(std::min(a.x, b.x)), column(std::max(a.x, b.x)) + 4096, static_cast<std::uint32_t>(l.u),
                static_cast<std::uint32_t>(l.v)};
    }

    // The lower part continues from row b.y; its texture steps lead from there to c.
    Edges lower;
    if (dy_bc != 0)
        lower = {static_cast<std::uint32_t>(std::max(s_ac, s_bc)), static_cast<std::uint32_t>(std::min(s_ac, s_bc)),
                 static_cast<std::uint32_t>((c.u - static_cast<std::int32_t>(at_b.u)) / dy_bc),
                 static_cast<std::uint32_t>((c.v - static_cast<std::int32_t>(at_b.v)) / dy_bc)};

    // Rows above the frame are stepped over.
    const Edges start = first < b.y ? at_a.advanced(first - a.y, upper) : at_b.advanced(first - b.y, lower);
    const auto su = static_cast<std::uint32_t>(du_dx), sv = static_cast<std::uint32_t>(dv_dx);
    if (inside == 3) draw_rows<false>(first, end, b.y, start, upper, lower, su, sv);
    else draw_rows<true>(first, end, b.y, start, upper, lower, su, sv);
}
