// Affine texture mapping: one horizontal gradient per triangle, per-row steps along the
// left edge, texture coordinates in 16.16 texels wrapping every 128.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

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

struct Walker {
    std::int32_t left = 0, right = 0;  // 16.16 columns
    std::int32_t left_slope = 0, right_slope = 0;
    std::int32_t u = 0, v = 0;  // left-edge texture coordinates, 16.16
    std::int32_t du_row = 0, dv_row = 0;
    std::int32_t du_dx = 0, dv_dx = 0;
    bool clip = false;

    void advance(std::int32_t rows)
    {
        const auto k = static_cast<std::uint32_t>(rows);
        left = static_cast<std::int32_t>(static_cast<std::uint32_t>(left) + k * static_cast<std::uint32_t>(left_slope));
        right =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(right) + k * static_cast<std::uint32_t>(right_slope));
        u = static_cast<std::int32_t>(static_cast<std::uint32_t>(u) + k * static_cast<std::uint32_t>(du_row));
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + k * static_cast<std::uint32_t>(dv_row));
    }

    // The rows first..end-1. The walk runs in local copies, the frame and texture pointers
    // too: a byte store may alias anything, so whatever lives in memory would be stored
    // and read back around every pixel.
    void draw_rows(std::int32_t first, std::int32_t end)
    {
        const std::uint8_t* const texture = fill_target.env_texture;
        std::uint8_t* row = fill_target.target_frame_buffer + 320 * first;
        auto l = static_cast<std::uint32_t>(left), r = static_cast<std::uint32_t>(right);
        auto tu = static_cast<std::uint32_t>(u), tv = static_cast<std::uint32_t>(v);
        const auto su = static_cast<std::uint32_t>(du_dx), sv = static_cast<std::uint32_t>(dv_dx);
        for (std::int32_t n = first; n < end; ++n) {
            draw_row(texture, row, static_cast<std::int32_t>(l) >> 16, static_cast<std::int32_t>(r) >> 16, tu, tv, su,
                     sv);
            l += static_cast<std::uint32_t>(left_slope);
            r += static_cast<std::uint32_t>(right_slope);
            tu += static_cast<std::uint32_t>(du_row);
            tv += static_cast<std::uint32_t>(dv_row);
            row += 320;
        }
        left = static_cast<std::int32_t>(l);
        right = static_cast<std::int32_t>(r);
        u = static_cast<std::int32_t>(tu);
        v = static_cast<std::int32_t>(tv);
    }

    void draw_row(const std::uint8_t* texture, std::uint8_t* out, std::int32_t xl, std::int32_t xr, std::uint32_t tu,
                  std::uint32_t tv, std::uint32_t su, std::uint32_t sv) const
    {
        if (clip) {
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
};

}  // namespace

void fill_textured_triangle(TexturedCorner pa, TexturedCorner pb, TexturedCorner pc)
{
    auto y_of = [](const TexturedCorner& c) { return static_cast<std::int16_t>(c.packed & 0xFFFF); };
    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    if (!(y_of(pb) < y_of(pc))) std::swap(pb, pc);
    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    Corner a = unpack(pa), b = unpack(pb), c = unpack(pc);
    if (c.y < 0 || a.y >= 200) return;

    const int inside = (pa.packed < screen_right) + (pb.packed < screen_right) + (pc.packed < screen_right);
    if (inside == 0) return;
    Walker w;
    w.clip = inside != 3;

    const std::int32_t dy_ac = static_cast<std::uint16_t>(c.y - a.y);
    const std::int32_t dy_ab = static_cast<std::uint16_t>(b.y - a.y);
    const std::int32_t dy_bc = static_cast<std::uint16_t>(c.y - b.y);
    if (dy_ac == 0) return;
    const std::int32_t s_ac = edge_slope(c.x - a.x, dy_ac);
    const std::int32_t s_ab = dy_ab != 0 ? edge_slope(b.x - a.x, dy_ab) : 0;
    const std::int32_t s_bc = dy_bc != 0 ? edge_slope(c.x - b.x, dy_bc) : 0;

    w.left = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.x) << 16);
    w.right = static_cast<std::int32_t>((static_cast<std::uint32_t>(a.x) << 16) + 4096);
    w.u = a.u;
    w.v = a.v;

    if (dy_ab != 0) {
        const std::int32_t width =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(s_ab - s_ac) * static_cast<std::uint32_t>(dy_ab));
        if (width == 0) return;
        const std::int64_t mu = a.u + static_cast<std::int64_t>(c.u - a.u) * dy_ab / dy_ac;
        const std::int64_t mv = a.v + static_cast<std::int64_t>(c.v - a.v) * dy_ab / dy_ac;
        if (!gradient(b.u - mu, width, w.du_dx) || !gradient(b.v - mv, width, w.dv_dx)) return;
    } else {
        const std::int64_t d = static_cast<std::int64_t>(b.x - a.x) * 65536;
        if (d == 0) return;
        const auto width = static_cast<std::int32_t>(std::llabs(d) + 4096);
        const Corner& l = a.x >= b.x ? b : a;
        const Corner& r = a.x >= b.x ? a : b;
        w.u = l.u;
        w.v = l.v;
        if (!gradient(r.u - l.u, width, w.du_dx) || !gradient(r.v - l.v, width, w.dv_dx)) return;
    }

    std::int32_t ya = a.y, yb = b.y;
    if (dy_ab != 0) {
        if (s_ac <= s_ab) {
            w.left_slope = s_ac;
            w.right_slope = s_ab;
            w.du_row = (c.u - a.u) / dy_ac;
            w.dv_row = (c.v - a.v) / dy_ac;
        } else {
            w.left_slope = s_ab;
            w.right_slope = s_ac;
            w.du_row = (b.u - a.u) / dy_ab;
            w.dv_row = (b.v - a.v) / dy_ab;
        }
        if (ya < 0) {
            w.advance(yb < 0 ? yb - ya : -ya);
            ya = 0;
        }
        if (yb > 200) yb = 200;
        if (yb >= 0 && yb > ya) w.draw_rows(ya, yb);
    } else {
        w.left = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::min(a.x, b.x)) << 16);
        w.right = static_cast<std::int32_t>((static_cast<std::uint32_t>(std::max(a.x, b.x)) << 16) + 4096);
    }

    if (dy_bc == 0) return;
    w.left_slope = std::max(s_ac, s_bc);
    w.right_slope = std::min(s_ac, s_bc);
    w.du_row = (c.u - w.u) / dy_bc;
    w.dv_row = (c.v - w.v) / dy_bc;
    if (yb < 0) {
        w.advance(-yb);
        yb = 0;
    }
    w.draw_rows(yb, std::min(c.y, 200));
}
