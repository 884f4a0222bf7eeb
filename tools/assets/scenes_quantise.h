// Reduces a true-colour picture to 256 colours of 6-bit components: median cut over a
// histogram, a few rounds of k-means refinement, then serpentine Floyd-Steinberg
// dithering. Integer arithmetic throughout, so the result is the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace scene_assets {

struct IndexedPicture {
    std::vector<std::uint8_t> palette;  // 768 bytes, components 0..63
    std::vector<std::uint8_t> pixels;   // one index per pixel
};

// `rgb` holds width * height pixels of three 8-bit components. Entry 0 of the palette is
// kept black and used only where the picture is black; the other 255 follow the picture.
IndexedPicture quantise(const std::vector<std::uint8_t>& rgb, int width, int height);

}  // namespace scene_assets
