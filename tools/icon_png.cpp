// Turns the icon's stored picture (data/icon.rix) into the PNG that is installed, index 0
// transparent.
//   icon_png ICON.rix OUT.png
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/assets.h"
#include "support/dac_colour.h"
#include "support/png.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png ICON.rix OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < 10 + 768) {
        std::fprintf(stderr, "icon_png: cannot read %s\n", argv[1]);
        return 1;
    }
    const StoredPicture icon = stored_picture(file);
    const auto pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    if (file.size() < 10 + 768 + pixels) {
        std::fprintf(stderr, "icon_png: %s is shorter than its picture\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t index = icon.pixels[i];
        for (std::size_t c = 0; c < 3; ++c) rgba[4 * i + c] = dac_to_8bit(icon.palette[3 * index + c]);
        rgba[4 * i + 3] = index == 0 ? 0 : 255;
    }
    if (!write_png_rgba(argv[2], icon.width, icon.height, rgba)) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
