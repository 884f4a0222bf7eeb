// PNG files of 8-bit RGB pictures, through libpng with full compression.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);
// The same with an alpha byte after each pixel's RGB.
bool write_png_rgba(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};
// Reads any PNG as 8-bit RGB (palette, grey and alpha are converted); false when the file
// is missing or not a PNG.
bool read_png(const std::string& path, RgbPicture& picture);
