// The picture behind the text pages: four broad sweeping bands in the colours 1 to 4,
// arcs around a centre below the left edge, rippled gently. The end part turns each
// band into one colour ramp of its logo, so the bands are large and without dither; the
// thresholds split the screen into four bands of equal area.
#include <algorithm>
#include <array>

#include "tools/assets/asset.h"
#include "tools/assets/screens_palette.h"

namespace {

using namespace screens_palette;

// A smooth periodic wave, period 1024, amplitude 1024 (two parabolic halves).
int wave(int phase)
{
    const int p = phase & 1023;
    const int half = p & 511;
    const int v = 4 * half * (512 - half) / 256;
    return p < 512 ? v : -v;
}

// Distance from the arcs' centre, in 1/16 pixel, with the ripple added.
int sweep(int x, int y)
{
    constexpr int centre_x = -70, centre_y = 330;
    const std::int64_t dx = x - centre_x, dy = y - centre_y;
    const int distance = static_cast<int>(isqrt(static_cast<std::uint64_t>((dx * dx + dy * dy) * 256)));
    const int ripple = 11 * wave(3 * x - 2 * y) / 64 + 5 * wave(5 * x + 3 * y + 300) / 64;
    return distance + ripple;
}

}  // namespace

std::vector<std::uint8_t> screens_palette::make_background_pixels()
{
    const std::size_t count = static_cast<std::size_t>(picture_width) * picture_height;
    std::vector<int> field(count);
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x) field[static_cast<std::size_t>(y) * picture_width + x] = sweep(x, y);

    std::vector<int> sorted = field;
    std::sort(sorted.begin(), sorted.end());
    std::array<int, regions - 1> thresholds{};
    for (int k = 1; k < regions; ++k) thresholds[k - 1] = sorted[count * k / regions];

    std::vector<std::uint8_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        int region = 0;
        while (region < regions - 1 && field[i] >= thresholds[region]) ++region;
        pixels[i] = static_cast<std::uint8_t>(first_region + region);
    }
    return pixels;
}

namespace {

AssetOutput make_background()
{
    const std::vector<std::uint8_t> pixels = make_background_pixels();
    const std::vector<std::uint8_t> palette = make_palette();
    AssetOutput out;
    out.bytes = make_rix(picture_width, picture_height, palette, pixels);
    out.previews.push_back(preview_indexed("background.png", picture_width, picture_height, palette, pixels));
    return out;
}

const bool registered = register_asset("background.rix", make_background);

}  // namespace
