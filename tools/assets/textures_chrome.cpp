// Texture source B. Its lower right quarter is the environment map of the tumbling
// figure: the figure reads it through its rotated vertex normals, a normal of length 64
// pointing at the viewer landing on source pixel (96, 96) and one seen edge-on 16 pixels
// away from it. That disc is drawn as a chrome ball reflecting a sky over a dark plain,
// with the sun behind the viewer. The rest of the picture holds faint clouds, for the eye
// only. The palette is one smooth climb from black through deep blues and violets to
// white, so a pixel's index is its brightness.
#include <algorithm>
#include <array>

#include "tools/assets/asset.h"
#include "tools/assets/textures_common.h"

namespace {

using namespace texture_assets;

constexpr int ball_centre = 96;
constexpr int ball_radius = 16;  // pixels, for a normal seen edge-on
constexpr int samples = 4;       // per pixel and axis

std::vector<std::uint8_t> chrome_palette()
{
    std::vector<std::uint8_t> palette(768, 0);
    fill_ramp(palette, {
                           {0, 0, 0, 0},
                           {40, 1, 1, 16},  // deep blue
                           {90, 8, 5, 36},
                           {135, 24, 11, 46},  // violet
                           {180, 40, 30, 55},  // lavender
                           {220, 54, 50, 61},
                           {255, 63, 63, 63},
                       });
    return palette;
}

std::int64_t clamp_unit(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, one); }

// v^n for v in 0..one.
std::int64_t power(std::int64_t v, int n)
{
    std::int64_t p = one;
    for (int i = 0; i < n; ++i) p = p * v / one;
    return p;
}

// Brightness 0..255 seen along the direction (x, y, z), a unit vector in Q12 with y
// pointing down the screen and z towards the viewer.
std::int64_t surroundings(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Elevation above the horizon; the viewer looks down a little (sin 0.08, cos 0.997).
    const std::int64_t up = (-y * 997 + z * 80) / 1000;
    std::int64_t light;
    if (up >= 0) {
        // Sky: a glowing band just above the horizon, deepening towards the zenith.
        const std::int64_t fall = one - up;
        light = 75 * one + 150 * power(fall, 5) + 50 * power(fall, 60);
    } else {
        // A dark floor of broad bands that crowd together towards the horizon; the bands
        // fade out near it, where they would be finer than a pixel.
        const std::int64_t down = -up;
        const std::int64_t depth = one * one / (down + one / 64);
        const std::int64_t phase = depth * 3 / 2 % one;
        const std::int64_t band = std::abs(2 * phase - one);
        const std::int64_t near = std::min<std::int64_t>(one, down * 6);
        light = 14 * one + 80 * isqrt(down * one) + 45 * band * near / one;
    }
    // The sun, behind the viewer, up and to the left: direction (-0.35, -0.55, 0.758).
    const std::int64_t towards_sun = clamp_unit((-x * 350 - y * 550 + z * 758) / 1000);
    light += 230 * power(towards_sun, 30) + 80 * power(towards_sun, 6);
    return std::min<std::int64_t>(light / one, 255);
}

// The chrome ball at offset (dx, dy) from its centre, in Q12 pixels.
std::int64_t ball(std::int64_t dx, std::int64_t dy)
{
    const std::int64_t nx = dx / ball_radius, ny = dy / ball_radius;
    const std::int64_t rho2 = nx * nx + ny * ny;  // Q24
    if (rho2 >= one * one) {
        // Outside the reflecting disc: a dark rim fading into the backdrop.
        const std::int64_t beyond = isqrt(rho2) - one;
        return std::max<std::int64_t>(0, 18 - 60 * beyond / one);
    }
    const std::int64_t nz = isqrt(one * one - rho2);
    // Reflection of the view ray (0, 0, -1) about the normal: 2 (n . v) n - v.
    const std::int64_t rx = 2 * nz * nx / one, ry = 2 * nz * ny / one, rz = 2 * nz * nz / one - one;
    const std::int64_t seen = surroundings(rx, ry, rz);
    // Towards the silhouette the ball darkens.
    const std::int64_t edge = power(rho2 / one, 4);
    return seen * (one - edge * 7 / 10) / one;
}

// Elsewhere, for the eye only: faint violet clouds with a few stars.
std::int64_t clouds(int x, int y)
{
    constexpr std::array<std::array<int, 2>, 4> octaves = {{{32, 16}, {16, 8}, {8, 4}, {4, 2}}};
    std::int64_t n = 0;
    for (std::uint32_t o = 0; o < octaves.size(); ++o)
        n += gradient_noise(x, y, octaves[o][0], 0xC10D5u + o) * octaves[o][1];
    const std::int64_t wisp = std::max<std::int64_t>(0, n / 16 + one / 8);  // about 0..one
    std::int64_t light = 8 + 230 * wisp / one * wisp / one;
    if (hash3(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0x57A25u) % 97 == 0)
        light += 90 + hash3(static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x), 1) % 120;
    return std::min<std::int64_t>(light, 255);
}

AssetOutput make_texture_source_b()
{
    std::vector<std::uint8_t> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (x < size / 2 || y < size / 2) {
                pixels[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(clouds(x, y));
                continue;
            }
            std::int64_t sum = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Sample positions in Q12 pixels, spread evenly over the pixel.
                    const std::int64_t px = x * one + (2 * sx + 1) * one / (2 * samples);
                    const std::int64_t py = y * one + (2 * sy + 1) * one / (2 * samples);
                    sum += ball(px - ball_centre * one - one / 2, py - ball_centre * one - one / 2);
                }
            // The clouds come back a little way outside the ball's rim.
            const std::int64_t dx = x - ball_centre, dy = y - ball_centre;
            const std::int64_t distance = isqrt((dx * dx + dy * dy) * one * one);
            const std::int64_t cloud_share = clamp_unit((distance - ball_radius * one * 5 / 4) / (ball_radius / 2));
            const std::int64_t light = sum / (samples * samples) + clouds(x, y) * cloud_share / one;
            pixels[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint8_t>(std::min<std::int64_t>(light, 255));
        }
    const std::vector<std::uint8_t> palette = chrome_palette();
    AssetOutput out{make_rix(size, size, palette, pixels), {}};
    out.previews.push_back(preview_indexed("texture_source_b.png", size, size, palette, pixels, 2));
    // The quarter the figure reads, enlarged.
    std::vector<std::uint8_t> quarter;
    for (int y = size / 2; y < size; ++y)
        quarter.insert(quarter.end(), pixels.begin() + y * size + size / 2, pixels.begin() + (y + 1) * size);
    out.previews.push_back(preview_indexed("texture_source_b_map.png", size / 2, size / 2, palette, quarter, 8));
    return out;
}

const bool registered = register_asset("texture_source_b.rix", make_texture_source_b);

}  // namespace
