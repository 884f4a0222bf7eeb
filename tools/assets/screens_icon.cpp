// The program's icon: the logo's first letter over the background's bands, in a square
// with rounded corners, 256 x 256 with every screen pixel a 2 x 2 block. Index 0, outside
// the corners, is transparent.
#include <algorithm>

#include "tools/assets/asset.h"
#include "tools/assets/screens_palette.h"

namespace {

using namespace screens_palette;

constexpr int icon_size = 256;
constexpr int scale = 2;
constexpr int corner_radius = 40;
// The screen's stretch the icon shows: the letter, which sits in the middle, and its shadow.
constexpr int crop_x = 99, crop_y = 28;

// Whether the centre of icon pixel (x, y) lies inside the rounded square.
bool inside_rounded_square(int x, int y)
{
    // In half pixels, so that the centres are whole numbers.
    constexpr int r = 2 * corner_radius, far = 2 * icon_size - r;
    const int cx = 2 * x + 1, cy = 2 * y + 1;
    const int dx = std::max({r - cx, 0, cx - far}), dy = std::max({r - cy, 0, cy - far});
    return dx * dx + dy * dy <= r * r;
}

AssetOutput make_icon()
{
    const std::vector<std::uint8_t> palette = make_palette();
    const std::vector<std::uint8_t> background = make_background_pixels();
    const std::vector<std::uint8_t> letter = make_logo_initial_pixels();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(icon_size) * icon_size, 0);
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x) {
            if (!inside_rounded_square(x, y)) continue;
            const std::size_t source =
                static_cast<std::size_t>(crop_y + y / scale) * picture_width + crop_x + x / scale;
            pixels[static_cast<std::size_t>(y) * icon_size + x] = letter[source] ? letter[source] : background[source];
        }
    AssetOutput out;
    out.bytes = make_rix(icon_size, icon_size, palette, pixels);
    out.previews.push_back(preview_indexed("icon.png", icon_size, icon_size, palette, pixels, 1));
    return out;
}

const bool registered = register_asset("icon.rix", make_icon);

}  // namespace
