// Writes 8-bit RGB pictures as PNG files (uncompressed deflate: no library needed).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> rgb);
bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);
