// The floor below the middle line. Each screen row samples one straight line of the
// texture: both 8.8 coordinates live in one 32-bit word (u in the high half, v in the
// low half), so one addition steps both; a carry out of v spills into u, a one-texel
// wobble that the scale hides.
#include <bit>
#include <cstring>

#include "core/fixed_math.h"
#include "core/textures.h"
#include "effects/prism.h"

namespace prism {

namespace {

constexpr int screen_width = 320;
constexpr int floor_rows = 100;
constexpr int texels_per_row = 160;  // each two pixels wide
static_assert(texels_per_row % 4 == 0);
static_assert(std::endian::native == std::endian::little, "texels are packed into words in little-endian order");
constexpr std::int32_t near_depth = 50;
constexpr std::int32_t far_depth = 200;
// 16.16 depth step a row: (far - near) / 200, that is 0.75.
constexpr std::int32_t depth_step = (far_depth - near_depth) * 65536 / 200;

constexpr std::uint32_t low16(std::int64_t value) { return static_cast<std::uint32_t>(value) & 0xFFFF; }

}  // namespace

void draw_floor(std::uint8_t* frame)
{
    const std::uint32_t angle = prism_state.floor_angle & 4095u;
    const auto fc =
        static_cast<std::int32_t>((1000 * static_cast<std::int64_t>(fixed_math.sine_table[angle + 1024])) >> 16);
    const auto fs = static_cast<std::int32_t>((1000 * static_cast<std::int64_t>(fixed_math.sine_table[angle])) >> 16);
    std::int32_t depth = near_depth * 65536;
    // Held in a local: the byte stores below could otherwise change it, so it would be
    // read again for every texel.
    const std::uint8_t* const texture = textures.texture_a;
    for (int i = 0; i < floor_rows; ++i) {
        const auto d = static_cast<std::int16_t>(depth >> 16);
        const std::uint32_t k = 98304u / static_cast<std::uint32_t>(d);
        const std::int64_t du = (static_cast<std::int64_t>(k) * fc) >> 10;
        const std::int64_t dv = (static_cast<std::int64_t>(k) * fs) >> 10;
        const std::int64_t u = -80 * du + (i - 50) * dv;
        const std::int64_t v = -80 * dv - (i - 50) * du;
        std::uint32_t w = (low16(u) << 16) | low16(v);
        // The scroll moves v's whole part alone, without a borrow into u.
        const std::uint32_t v_whole = ((w >> 8) - prism_state.floor_scroll) & 0xFF;
        w = (w & 0xFFFF00FFu) | (v_whole << 8);
        w -= 0x80008000u;  // both coordinates back by 128 texels
        const std::uint32_t step = (low16(du) << 16) | low16(dv);
        std::uint8_t* out = frame + (floor_first_row + i) * screen_width;
        // Four texels, one in each 16-bit lane, then doubled into eight pixels as one word.
        for (int j = 0; j < texels_per_row; j += 4) {
            std::uint64_t texels = 0;
            for (int t = 0; t < 4; ++t) {
                texels |= std::uint64_t{texture[(w & 0xFF00) | (w >> 24)]} << (16 * t);
                w += step;
            }
            const std::uint64_t pixels = texels | texels << 8;
            std::memcpy(out + 2 * j, &pixels, sizeof pixels);
        }
        depth += depth_step;
    }
}

}  // namespace prism
