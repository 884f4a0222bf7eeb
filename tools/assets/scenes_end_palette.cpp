// The end part's palette: four ramps of 32 colours, each from black at its first entry
// to white at its last, through the key colours of its band: grey-green, red turning
// pink, blue turning light blue, yellow turning pale. The upper half stays black.
#include <vector>

#include "tools/assets/asset.h"
#include "tools/assets/textures_common.h"

namespace {

using texture_assets::fill_ramp;
using texture_assets::RampKey;

std::vector<std::uint8_t> end_palette()
{
    std::vector<std::uint8_t> palette(768, 0);
    fill_ramp(palette, {{0, 0, 0, 0}, {8, 12, 17, 11}, {16, 26, 34, 25}, {24, 42, 50, 42}, {31, 63, 63, 63}});
    fill_ramp(palette, {{32, 0, 0, 0}, {42, 31, 0, 0}, {48, 52, 22, 20}, {53, 63, 47, 45}, {63, 63, 63, 63}});
    fill_ramp(palette, {{64, 0, 0, 0}, {72, 0, 9, 33}, {80, 16, 34, 54}, {88, 40, 52, 62}, {95, 63, 63, 63}});
    fill_ramp(palette, {{96, 0, 0, 0}, {108, 30, 34, 0}, {116, 50, 58, 0}, {122, 60, 62, 32}, {127, 63, 63, 63}});
    return palette;
}

AssetOutput make_end_palette()
{
    const std::vector<std::uint8_t> palette = end_palette();
    // Preview: the four bands as rows of swatches, 32 entries each.
    std::vector<std::uint8_t> swatches(32 * 4 * 8 * 8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x)
            swatches[static_cast<std::size_t>(y) * 256 + x] = static_cast<std::uint8_t>(y / 8 * 32 + x / 8);
    AssetOutput out{Bytes(palette.begin(), palette.end()), {}};
    out.previews.push_back(preview_indexed("end_palette.png", 256, 32, palette, swatches, 3));
    return out;
}

const bool registered = register_asset("end_palette.pal", make_end_palette);

}  // namespace
