#include "tools/assets/asset.h"

#include <algorithm>
#include <map>

#include "support/dac_colour.h"

namespace {
std::map<std::string, AssetMaker>& registry()
{
    static std::map<std::string, AssetMaker> r;
    return r;
}
}  // namespace

bool register_asset(const char* file_name, AssetMaker maker)
{
    registry()[file_name] = maker;
    return true;
}

std::vector<RegisteredAsset> registered_assets()
{
    std::vector<RegisteredAsset> list;
    for (const auto& [name, maker] : registry()) list.push_back({name, maker});
    return list;
}

Bytes make_rix(int width, int height, const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& pixels)
{
    const std::uint8_t header[10] = {'R',
                                     'I',
                                     'X',
                                     '3',
                                     static_cast<std::uint8_t>(width),
                                     static_cast<std::uint8_t>(width >> 8),
                                     static_cast<std::uint8_t>(height),
                                     static_cast<std::uint8_t>(height >> 8),
                                     0xAF,
                                     0x00};
    // The file is sized once and filled: growing it by insertion makes GCC 12's
    // array-bounds analysis report a false overflow at -O3.
    Bytes out(sizeof header + palette.size() + pixels.size());
    const auto after_header = std::copy(std::begin(header), std::end(header), out.begin());
    std::copy(pixels.begin(), pixels.end(), std::copy(palette.begin(), palette.end(), after_header));
    return out;
}

PreviewImage preview_indexed(const std::string& name, int width, int height, const std::vector<std::uint8_t>& palette,
                             const std::vector<std::uint8_t>& pixels, int scale)
{
    PreviewImage p{name, width * scale, height * scale, {}};
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t index = pixels[static_cast<std::size_t>(y / scale) * width + x / scale];
            for (int c = 0; c < 3; ++c)
                p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3 + c] = dac_to_8bit(palette[index * 3u + c]);
        }
    return p;
}
